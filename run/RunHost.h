#pragma once
// What a calculation run needs from its surroundings.
//
// The desktop window and the command line each implement this; the run has
// one code path for both, and tests drive it with a recording fake.

#include <chrono>
#include <string>
#include <vector>

#include "model/ScrewBounds.h"
#include "report/ReportFile.h"

namespace morvane {

class TRunHost {
 public:
  virtual ~TRunHost() = default;

  // A modal message with a single OK button: the rejected-input message and
  // "File can not open!". Returns once it has been acknowledged.
  virtual void ShowMessage(const std::string& text) = 0;

  // An error that ended the run unhandled (a floating-point fault, an
  // input-output error after the report was opened), shown as an error box.
  virtual void ShowError(const std::string& text) = 0;

  // Removes an unfinished report: the file named `fileName` only while it is
  // still the regular file `report` that the run created or emptied
  // (RemoveOwnReport); whatever else the name leads to stays. Whether it
  // succeeds is not asked.
  virtual void DeleteReport(const std::string& fileName, const TReportIdentity& report) = 0;

  // How long a run waits for another run (of either program) to let go of
  // the report before it gives up with "File can not open!".
  virtual std::chrono::milliseconds ReportLockWait() const { return kReportLockWait; }

  // Makes the file list read its directory again.
  virtual void RefreshFileList() = 0;

  // Shows the completion dialog modally and returns once it has been closed.
  virtual void ShowFinished() = 0;

  // The inputs were read and describe no screw (model/ScrewBounds.h): the
  // run goes on as for any design, and this says which inputs and their
  // ranges, numbers written with the run's `decimalSeparator`. Called once,
  // before anything else the run shows, so that whatever follows (the
  // completion dialog, a floating-point fault) is seen beside it. Shows
  // nothing by default.
  virtual void ShowWarnings(const std::vector<TNoScrewInput>& /*warnings*/, char /*decimalSeparator*/) {}
};

// Surroundings that show nothing and keep whatever is on disk: for running
// the calculation where no one is watching (benchmarks, reference reports).
class TSilentHost final : public TRunHost {
 public:
  void ShowMessage(const std::string&) override {}
  void ShowError(const std::string&) override {}
  void DeleteReport(const std::string&, const TReportIdentity&) override {}
  void RefreshFileList() override {}
  void ShowFinished() override {}
};

}  // namespace morvane
