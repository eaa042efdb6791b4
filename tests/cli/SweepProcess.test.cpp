// The sweep as a process: Ctrl+C stops it at a row boundary with a valid
// file, and nothing but the outcome goes to a standard error that is not a
// terminal.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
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

// The size of the temporary file that will become `name` (0: none yet).
std::uintmax_t TemporaryBytes(const std::string& name) {
  for (const auto& entry : std::filesystem::directory_iterator("."))
    if (entry.path().filename().string().rfind("." + name + ".", 0) == 0) return entry.file_size();
  return 0;
}

// Every line a CSV record with as many fields as the header, the first line.
::testing::AssertionResult WholeCsvRows(const std::vector<std::string>& lines) {
  if (lines.empty()) return ::testing::AssertionFailure() << "no lines";
  const auto header = CsvRecord(lines.front());
  if (!header) return ::testing::AssertionFailure() << "no header: " << lines.front();
  for (const std::string& line : lines) {
    const auto record = CsvRecord(line);
    if (!record || record->size() != header->size())
      return ::testing::AssertionFailure() << "not a whole row: " << line;
  }
  return ::testing::AssertionSuccess();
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
    // Until some rows have reached the temporary file beside it (they are
    // written in 64 KiB pieces; the file is put in place at the end).
    for (int i = 0; i < 6000 && TemporaryBytes(out) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GT(TemporaryBytes(out), 0u);
    kill(pid, SIGINT);
    EXPECT_EQ(WaitFor(pid), kExitInterrupted);

    const std::string text = ReadFile(out);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');  // ends at a row boundary
    const std::vector<std::string> lines = Lines(text);
    std::size_t rows = lines.size();
    if (std::string(format) == "csv") {
      EXPECT_TRUE(WholeCsvRows(lines));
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

// How a process test starts morvane-cli.
struct TStart {
  std::vector<std::string> Args;
  std::string ErrFile = "err.txt";
  bool CloseStandardOutput = false;
  rlim_t FileSizeLimit = RLIM_INFINITY;
  std::string TmpDir;  // TMPDIR, when set
};

pid_t Start(const TStart& start) {
  std::vector<std::string> all = {std::string(MORVANE_BIN_DIR) + "/morvane-cli"};
  all.insert(all.end(), start.Args.begin(), start.Args.end());
  std::vector<char*> argv;
  argv.reserve(all.size() + 1);
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStrings;
  for (char** e = environ; *e != nullptr; ++e)
    if (std::string(*e).rfind("TMPDIR=", 0) != 0) envStrings.emplace_back(*e);
  if (!start.TmpDir.empty()) envStrings.push_back("TMPDIR=" + start.TmpDir);
  std::vector<char*> envp;
  envp.reserve(envStrings.size() + 1);
  for (std::string& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);
  // Everything the child needs is made before fork: it only calls
  // async-signal-safe functions before exec.
  const int err = ::open(start.ErrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(err, STDERR_FILENO);
    const int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, STDIN_FILENO);
    if (start.CloseStandardOutput) ::close(STDOUT_FILENO);
    if (start.FileSizeLimit != RLIM_INFINITY) {
      const struct rlimit limit { start.FileSizeLimit, start.FileSizeLimit };
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(err);
  return pid;
}

// The exit status, or 1000 + the signal; -1 when the process is still
// running after `seconds` (it is then killed).
int WaitAtMost(pid_t pid, int seconds) {
  int status = 0;
  for (int i = 0; i < seconds * 100; ++i) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return -1;
}

// Everything in a pipe until its writers are gone.
std::string Drain(int fd) {
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  return text;
}

// A sweep into a FIFO whose reader stalls is blocked in write(); the signal
// must end it anyway, with whole rows in the pipe and the signal's status.
TEST(SweepProcess, AStopSignalEndsAWriteBlockedOnAStalledReader) {
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    TTempDir dir;
    ASSERT_EQ(::mkfifo("p", 0600), 0);
    const int reader = ::open("p", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const pid_t pid = Start({.Args = {"sweep", "--vary", "screw-speed=1:100:1000000", "--out", "p"}, .TmpDir = {}});
    ASSERT_GT(pid, 0);
    // Until the pipe is full (its contents stop growing) and the writer waits.
    int queued = 0;
    int previous = -1;
    int still = 0;
    for (int i = 0; i < 600 && still < 4; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      ::ioctl(reader, FIONREAD, &queued);
      still = queued == previous && queued >= 32768 ? still + 1 : 0;
      previous = queued;
    }
    ASSERT_GE(queued, 32768);
    ::kill(pid, signal);
    EXPECT_EQ(WaitAtMost(pid, 10), 128 + signal);
    const int flags = ::fcntl(reader, F_GETFL);
    ::fcntl(reader, F_SETFL, flags & ~O_NONBLOCK);
    const std::string text = Drain(reader);
    ::close(reader);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");  // whole rows only
    const std::vector<std::string> lines = Lines(text);
    EXPECT_TRUE(WholeCsvRows(lines));
    EXPECT_NE(ReadFile("err.txt").find("Interrupted: "), std::string::npos);
  }
}

// A full disk or a file-size limit: an input-output error, and the old
// file stays whole with no temporary beside it.
TEST(SweepProcess, AFileThatCannotBeWrittenWholeLeavesTheOldOne) {
  const std::vector<std::vector<std::string>> cases = {
      {"sweep", "--vary", "screw-speed=1:100:2000", "--out", "out.csv"},
      {"sweep", "--format", "jsonl", "--vary", "screw-speed=1:100:2000", "--out", "out.csv"},
      {"chart", "--die", "capillary:radius=0.2,length=2", "--out", "out.svg"},
      {"chart", "--die", "capillary:radius=0.2,length=2", "--out", "out.png"},
  };
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(args.back() + " " + args[1]);
    TTempDir dir;
    test::WriteFile(args.back(), "precious\r\n");
    std::filesystem::create_directory("tmp");
    const pid_t pid = Start({.Args = args, .FileSizeLimit = 4096, .TmpDir = (dir.Path() / "tmp").string()});
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitAtMost(pid, 60), kExitIoError) << ReadFile("err.txt");
    EXPECT_EQ(ReadFile(args.back()), "precious\r\n");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = {args.back(), "err.txt", "tmp"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(std::filesystem::is_empty("tmp"));
  }
}

// Whether a process other than this one has `text` in its command line.
bool AnyProcessMentions(const std::string& text) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string cmdline;
    try {
      cmdline = ReadFile(entry.path() / "cmdline");
    } catch (...) {
      continue;
    }
    if (cmdline.find(text) != std::string::npos) return true;
  }
  return false;
}

// SIGTERM while the renderer draws a PNG: the renderer is stopped and
// waited for, its scratch files are removed and no chart appears.
TEST(SweepProcess, SigtermStopsTheChartRendererToo) {
  TTempDir dir;
  std::filesystem::create_directory("tmp");
  const std::string tmp = (dir.Path() / "tmp").string();
  const pid_t pid = Start({.Args = {"chart", "--out", "x.png"}, .TmpDir = tmp});
  ASSERT_GT(pid, 0);
  // Until the renderer has been started with its scratch files.
  bool started = false;
  for (int i = 0; i < 3000 && !(started = AnyProcessMentions(tmp + "/morvane-chart-")); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  if (!started) GTEST_SKIP() << "the renderer finished before it could be seen";
  ::kill(pid, SIGTERM);
  const int status = WaitAtMost(pid, 20);
  EXPECT_EQ(status, 128 + SIGTERM);
  EXPECT_FALSE(AnyProcessMentions(tmp + "/morvane-chart-"));
  EXPECT_FALSE(std::filesystem::exists("x.png"));
  EXPECT_TRUE(std::filesystem::is_empty("tmp"));
}

// A closed standard output: whatever leads there is an input-output error,
// never a success with the rows lost.
TEST(SweepProcess, AClosedStandardOutputIsAnInputOutputError) {
  const std::vector<std::vector<std::string>> cases = {
      {"sweep", "--vary", "screw-speed=1:100:5", "--out=/dev/stdout"},
      {"sweep", "--vary", "screw-speed=1:100:5"},
      {"point", "--die", "capillary:radius=0.2,length=2"},
      {"analyze"},
      {"seek", "--solve", "screw-speed", "--target", "output=70"},
  };
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(args.back());
    TTempDir dir;
    const pid_t pid = Start({.Args = args, .CloseStandardOutput = true, .TmpDir = {}});
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitAtMost(pid, 60), kExitIoError) << ReadFile("err.txt");
    EXPECT_NE(ReadFile("err.txt").find("standard output"), std::string::npos) << ReadFile("err.txt");
  }
}

}  // namespace
}  // namespace morvane::cli
