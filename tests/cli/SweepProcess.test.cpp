// The sweep as a process: Ctrl+C stops it at a row boundary with a valid
// file, and nothing but the outcome goes to a standard error that is not a
// terminal.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/CliApp.h"
#include "tests/support/TestSupport.h"

extern char** environ;  // NOLINT(readability-redundant-declaration)

namespace morvane::cli {
namespace {

using test::ReadFile;
using test::TTempDir;

// Starts morvane-cli with `args`, standard error into `errFile`.
pid_t Spawn(const std::vector<std::string>& args, const std::string& errFile) {
  std::vector<std::string> all = {std::string(MORVANE_BIN_DIR) + "/morvane-cli"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(all.size() + 1);
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? pid : -1;
}

int WaitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

// The fields of one CSV record (RFC 4180), or nothing when it is not one.
std::optional<std::vector<std::string>> CsvRecord(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back() += c;
      }
    } else if (c == '"' && fields.back().empty()) {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else if (c == '"') {
      return std::nullopt;
    } else {
      fields.back() += c;
    }
  }
  if (quoted) return std::nullopt;
  return fields;
}

// Lines of `text` split at "\n", the last one's CR LF or LF removed.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

TEST(SweepProcess, CtrlCLeavesAValidFileAtARowBoundary) {
  for (const char* format : {"csv", "jsonl"}) {
    SCOPED_TRACE(format);
    TTempDir dir;
    const std::string out = std::string("rows.") + format;
    // Far more rows than can be written before the signal comes.
    const pid_t pid = Spawn({"sweep", "--die", "capillary:radius=0.3,length=3", "--vary", "screw-speed=1:200:5000",
                             "--vary", "channel-depth=0.1:0.5:5000", "--format", format, "--out", out},
                            "err.txt");
    ASSERT_GT(pid, 0);
    // Until some rows have reached the file (they are written in 64 KiB pieces).
    for (int i = 0; i < 6000 && (!std::filesystem::exists(out) || std::filesystem::file_size(out) == 0); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GT(std::filesystem::file_size(out), 0u);
    kill(pid, SIGINT);
    EXPECT_EQ(WaitFor(pid), kExitInterrupted);

    const std::string text = ReadFile(out);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');  // ends at a row boundary
    const std::vector<std::string> lines = Lines(text);
    std::size_t rows = lines.size();
    if (std::string(format) == "csv") {
      const auto header = CsvRecord(lines.front());
      ASSERT_TRUE(header);
      for (const std::string& line : lines) {
        const auto record = CsvRecord(line);
        ASSERT_TRUE(record) << line;
        ASSERT_EQ(record->size(), header->size()) << line;
      }
      --rows;
    } else {
      for (const std::string& line : lines) EXPECT_TRUE(nlohmann::json::accept(line)) << line;
    }
    EXPECT_LT(rows, 25000000u);
    const std::string err = ReadFile("err.txt");
    EXPECT_EQ(err, "Interrupted: " + std::to_string(rows) + " of 25000000 rows written to " + out + ".\n");
  }
}

TEST(SweepProcess, NoProgressBarWhenStandardErrorIsAFile) {
  TTempDir dir;
  const pid_t pid = Spawn({"sweep", "--vary", "screw-speed=1:200:2000", "--out", "rows.csv"}, "err.txt");
  ASSERT_GT(pid, 0);
  EXPECT_EQ(WaitFor(pid), kExitComplete);
  EXPECT_EQ(ReadFile("err.txt"), "");
  EXPECT_EQ(Lines(ReadFile("rows.csv")).size(), 2001u);
}

}  // namespace
}  // namespace morvane::cli
