#pragma once
// The result report: a 33-line plain-text file in three sections, every line
// ended with CR LF.
//
// WriteResult1 creates the file (emptying one of that name) and writes the
// inputs and result (1); WriteResult2 appends result (2); WriteWats appends
// the strain section. Sections 2 and 3 open the existing file and never
// create it. Each writer opens, writes and closes the file, sets FileWritten
// and returns it; when the file cannot be opened it writes nothing and
// returns false, and the caller shows "File can not open!". A write or close
// failure after a successful open throws TReportIoError and leaves
// FileWritten as it was.

#include <stdexcept>
#include <string>
#include <string_view>

#include "model/CalcData.h"

namespace morvane {

// What the run shows when a writer cannot open the report.
inline constexpr std::string_view kFileMessage = "File can not open!";

class TReportIoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The text of each section, lines ended with CR LF; numbers use `decimalSeparator`.
std::string FormatResult1(const TCalcData& data, char decimalSeparator);
std::string FormatResult2(const TCalcData& data, char decimalSeparator);
std::string FormatWats(const TCalcData& data, char decimalSeparator);

bool WriteResult1(TCalcData& data, const std::string& fileName, char decimalSeparator);
bool WriteResult2(TCalcData& data, const std::string& fileName, char decimalSeparator);
bool WriteWats(TCalcData& data, const std::string& fileName, char decimalSeparator);

}  // namespace morvane
