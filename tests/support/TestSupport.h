#pragma once
// Fixtures shared by the test layers.

#include <filesystem>
#include <string>
#include <vector>

#include "run/RunHost.h"

namespace morvane::test {

// Records everything the run asks of its surroundings, in order.
class TRecordingHost : public TRunHost {
 public:
  std::vector<std::string> Events;  // "message:...", "error:...", "delete:...", "refresh", "finished"
  std::vector<std::string> Messages;
  std::vector<std::string> Errors;
  // Runs before the completion dialog returns, as a user looking at the list would.
  std::vector<std::string> FilesWhenFinished;

  void ShowMessage(const std::string& text) override;
  void ShowError(const std::string& text) override;
  // Removes the report as the real hosts do (RemoveOwnReport).
  void DeleteReport(const std::string& fileName, const TReportIdentity& report) override;
  void RefreshFileList() override;
  std::chrono::milliseconds ReportLockWait() const override { return LockWait; }
  // How long runs with this host wait for another run's lock on the report.
  std::chrono::milliseconds LockWait = kReportLockWait;
  void ShowFinished() override;
  // Kept apart from Events: the sentences of the warnings, and how many
  // events had come before them.
  void ShowWarnings(const std::vector<TNoScrewInput>& warnings, char decimalSeparator) override;
  std::vector<std::string> Warnings;
  std::size_t EventsBeforeWarnings = 0;
};

// A fresh directory under the system's temporary directory, removed afterwards;
// the process's current directory is moved into it for the fixture's lifetime.
class TTempDir {
 public:
  TTempDir();
  ~TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;
  const std::filesystem::path& Path() const { return Path_; }

 private:
  std::filesystem::path Path_;
  std::filesystem::path Previous_;
};

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);
std::string Golden(const std::string& name);

}  // namespace morvane::test
