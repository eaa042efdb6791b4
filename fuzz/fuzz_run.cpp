// A whole calculation run from nine random texts and a file name, writing
// into a private temporary directory: never a crash or undefined behaviour,
// an outcome that matches what is on disk, and never a report whose value
// lines hold "nan", "inf" or anything but a number.
//
// Input: ten fields separated by newlines: the nine input texts, then the
// report's name ('/' removed, so the report stays in the directory). The first
// byte picks the decimal separator.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "run/CalcRun.h"

namespace {

class TQuietHost : public morvane::TRunHost {
 public:
  int Messages = 0;
  int Deletes = 0;
  void ShowMessage(const std::string&) override { ++Messages; }
  void ShowError(const std::string&) override {}
  void DeleteReport(const std::string& fileName, const morvane::TReportIdentity& report) override {
    ++Deletes;
    morvane::RemoveOwnReport(fileName, report);
  }
  void RefreshFileList() override {}
  void ShowFinished() override {}
};

[[noreturn]] void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
  std::abort();
}

bool IsNumberText(const std::string& s, char separator) {
  // -?digits[sep digits][E digits]
  std::size_t i = 0;
  if (i < s.size() && s[i] == '-') ++i;
  const std::size_t start = i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  if (i == start) return false;
  if (i < s.size() && s[i] == separator) {
    const std::size_t fraction = ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    if (i == fraction) return false;
  }
  if (i < s.size() && s[i] == 'E') {
    const std::size_t exponent = ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    if (i == exponent) return false;
  }
  return i == s.size();
}

void CheckReport(const std::string& bytes, char separator, std::size_t expectedLines) {
  std::size_t lines = 0;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) Fail("line without CR LF", bytes.substr(start));
    const std::string line = bytes.substr(start, end - start);
    ++lines;
    const std::size_t equals = line.find("=  ");
    if (equals != std::string::npos) {
      const std::string value = line.substr(equals + 3);
      if (!IsNumberText(value, separator)) Fail("value line without a number", line);
    }
    start = end + 2;
  }
  if (lines != expectedLines) Fail("unexpected line count", std::to_string(lines));
}

// Created on first use and removed at exit; kept on the heap so that it
// outlives the static destructors that run before the exit handler.
const std::string& Directory() {
  static const std::string* dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "morvane-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(Directory(), ec);
    });
    return new std::string(pattern);
  }();
  return *dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Directory();
  if (size == 0) return 0;
  const char separator = (data[0] & 1) != 0 ? ',' : '.';
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<std::string> fields(1);
  for (char c : input) {
    if (c == '\n' && fields.size() < 10) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  fields.resize(10);
  morvane::TInputTexts texts;
  for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = fields[i];
  // The report goes into the private directory; the current directory is left
  // alone because libFuzzer reads its corpus by relative paths.
  std::string name = Directory() + "/";
  for (char c : fields[9])
    if (c != '/' && c != '\0') name += c;

  TQuietHost host;
  const morvane::TRunResult result = morvane::RunCalculation(texts, name, separator, host);
  const std::string& used = result.ResultFileName;

  std::error_code ec;
  const bool exists = !used.empty() && std::filesystem::is_regular_file(used, ec);
  std::string bytes;
  if (exists) {
    std::ifstream in(used, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    bytes = s.str();
  }
  switch (result.Outcome) {
    case morvane::TRunOutcome::Complete:
      if (!exists) Fail("complete run without a report", used);
      CheckReport(bytes, separator, 33);
      break;
    case morvane::TRunOutcome::InputRejected:
      if (exists) Fail("rejected input left a report", used);
      break;
    case morvane::TRunOutcome::FloatFault:
      // Nothing before section 1, one section, or two.
      if (exists) {
        const std::size_t lines = bytes.find("Result (2)") != std::string::npos ? 27 : 22;
        CheckReport(bytes, separator, lines);
      }
      break;
    case morvane::TRunOutcome::FileNotOpened:
      if (exists && host.Deletes > 0) Fail("unfinished report not deleted", used);
      break;
    case morvane::TRunOutcome::IoError:
      break;
  }
  if (result.Outcome != morvane::TRunOutcome::Complete && result.Message.empty()) Fail("outcome without message", "");
  // Start the next input from an empty directory.
  for (const auto& entry : std::filesystem::directory_iterator(Directory(), ec)) std::filesystem::remove_all(entry, ec);
  return 0;
}
