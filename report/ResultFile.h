#pragma once
// The result report: a 33-line plain-text file in three sections, every line
// ended with CR LF.
//
// WriteResult1 creates the file (emptying one of that name) and writes the
// inputs and result (1); WriteResult2 appends result (2); WriteWats appends
// the strain section. Sections 2 and 3 never create the file. All three go
// through the run's TReportFile (report/ReportFile.h), which holds the
// report's lock from the first section to the last. Each writer sets
// FileWritten and returns it; when the file cannot be opened it writes
// nothing and returns false, and the caller shows "File can not open!". A
// write or close failure after a successful open throws TReportIoError and
// leaves FileWritten as it was.

#include <string>
#include <string_view>

#include "model/CalcData.h"
#include "report/ReportFile.h"

namespace morvane {

// What the run shows when a writer cannot open the report.
inline constexpr std::string_view kFileMessage = "File can not open!";

// The text of each section, lines ended with CR LF; numbers use `decimalSeparator`.
std::string FormatResult1(const TCalcData& data, char decimalSeparator);
std::string FormatResult2(const TCalcData& data, char decimalSeparator);
std::string FormatWats(const TCalcData& data, char decimalSeparator);

bool WriteResult1(TCalcData& data, TReportFile& file, char decimalSeparator);
bool WriteResult2(TCalcData& data, TReportFile& file, char decimalSeparator);
bool WriteWats(TCalcData& data, TReportFile& file, char decimalSeparator);

}  // namespace morvane
