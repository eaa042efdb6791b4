/*
 * Turns what a run asks of its host into lists a test can compare, and gives a test a directory of
 * its own to work in. The two meet in the process's current directory: TTempDir moves it, and
 * ShowFinished lists whatever it then holds. The file helpers open in binary mode, so comparisons
 * see the exact line endings.
 */
#include "tests/support/TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace morvane::test {

void TRecordingHost::ShowMessage(const std::string& text) {
  Messages.push_back(text);
  Events.push_back("message:" + text);
}

void TRecordingHost::ShowError(const std::string& text) {
  Errors.push_back(text);
  Events.push_back("error:" + text);
}

void TRecordingHost::DeleteReport(const std::string& fileName, const TReportIdentity& report) {
  RemoveOwnReport(fileName, report);
  Events.push_back("delete:" + fileName);
}

void TRecordingHost::RefreshFileList() { Events.push_back("refresh"); }

void TRecordingHost::ShowFinished() {
  Events.push_back("finished");
  // The iteration order is unspecified, so the order of these names means nothing.
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::current_path()))
    FilesWhenFinished.push_back(entry.path().filename().string());
}

void TRecordingHost::ShowWarnings(const std::vector<TNoScrewInput>& warnings, char decimalSeparator) {
  EventsBeforeWarnings = Events.size();
  for (const TNoScrewInput& warning : warnings) Warnings.push_back(NoScrewText(warning, decimalSeparator));
}

TTempDir::TTempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "morvane-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the six X's in place, so it needs the string's own buffer.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary directory");
  Path_ = pattern;
  Previous_ = std::filesystem::current_path();
  std::filesystem::current_path(Path_);
}

TTempDir::~TTempDir() {
  std::error_code ec;
  // Step out before deleting, and take errors by code, since an exception leaving a destructor
  // would end the process.
  std::filesystem::current_path(Previous_, ec);
  std::filesystem::remove_all(Path_, ec);
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string Golden(const std::string& name) { return ReadFile(std::filesystem::path(MORVANE_GOLDEN_DIR) / name); }

}  // namespace morvane::test
