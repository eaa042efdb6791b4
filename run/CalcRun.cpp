#include "run/CalcRun.h"

#include <sstream>

#include "model/Evaluation.h"
#include "model/FloatFault.h"
#include "report/ResultFile.h"

namespace morvane {

void ReadInputData(TCalcData& data, const TInputTexts& texts, char decimalSeparator, TRunHost& host) {
  if (!ReadInputData(data, texts, decimalSeparator)) host.ShowMessage(std::string(kInputMessage));
}

namespace {

// The first `count` characters of a UTF-8 text; never splits a character.
std::string_view FirstCharacters(std::string_view text, std::size_t count) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xC0) != 0x80) {  // not a continuation byte: a character starts here
      if (chars == count) return text.substr(0, i);
      ++chars;
    }
  }
  return text;
}

// A report that another run kept locked for the whole wait is worth saying
// so beyond "File can not open!".
std::string LockCause(const TReportFile& report) {
  if (!report.LockTimedOut()) return {};
  std::ostringstream text;
  text << "another run kept the report locked (waited " << static_cast<double>(report.LockWait().count()) / 1000.0
       << " s)";
  return text.str();
}

// The run proper; the two unhandled kinds of error leave it as exceptions.
TRunOutcome Run(TRunResult& result, const TInputTexts& texts, char sep, TRunHost& host) {
  TCalcData& d = result.Data;
  const std::string& name = result.ResultFileName;

  ReadInputData(d, texts, sep, host);
  if (!d.InputValid) {
    result.Message = kInputMessage;
    return TRunOutcome::InputRejected;
  }
  result.Warnings = NoScrewInputs(InputValuesOf(d));
  if (!result.Warnings.empty()) host.ShowWarnings(result.Warnings, sep);

  EvaluateStage(d, TStage::Barrel);
  // Held from section 1 to section 3; released on every way out of the run,
  // before an error box or the completion dialog is shown.
  TReportFile report(name, host.ReportLockWait());
  if (!WriteResult1(d, report, sep)) {
    host.ShowMessage(std::string(kFileMessage));
    result.Message = kFileMessage;
    result.Cause = LockCause(report);
    return TRunOutcome::FileNotOpened;
  }

  // Sections 2 and 3 that cannot be opened leave an unfinished report behind:
  // it is removed (only if it is still the file this run emptied, and before
  // the lock is let go, so no other run's report goes with it), and the file
  // list shown again without it.
  const auto abandon = [&] {
    host.ShowMessage(std::string(kFileMessage));
    host.DeleteReport(name, report.Identity());
    report.Release();
    host.RefreshFileList();
    result.Message = kFileMessage;
    result.Cause = LockCause(report);
    return TRunOutcome::FileNotOpened;
  };

  EvaluateStage(d, TStage::Mean);
  if (!WriteResult2(d, report, sep)) return abandon();

  EvaluateStage(d, TStage::Strain);
  if (!WriteWats(d, report, sep)) return abandon();
  report.Release();

  host.ShowFinished();
  host.RefreshFileList();
  return TRunOutcome::Complete;
}

}  // namespace

TRunResult RunCalculation(const TInputTexts& texts, std::string_view fileName, char decimalSeparator, TRunHost& host) {
  TRunResult result;
  result.ResultFileName = std::string(FirstCharacters(fileName, kMaxFileNameLength));
  ResetFloatingPointEnvironment();
  try {
    result.Outcome = Run(result, texts, decimalSeparator, host);
  } catch (const TFloatFault& fault) {
    result.Outcome = TRunOutcome::FloatFault;
    result.Message = fault.what();
    host.ShowError(result.Message);
  } catch (const TReportIoError& error) {
    result.Outcome = TRunOutcome::IoError;
    result.Message = error.what();
    host.ShowError(result.Message);
  }
  return result;
}

}  // namespace morvane
