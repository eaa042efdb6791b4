// The built morvane-cli as scripts start it: many at once on one report, a
// file-size limit, a standard output that cannot be written, a report sent
// to standard output.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using test::Golden;
using test::ReadFile;
using test::TTempDir;

enum class TStdout { Pipe, DevNull, DevFull, Closed, File };  // File: "stdout.txt", emptied

struct TCall {
  std::vector<std::string> Args;
  TStdout Stdout = TStdout::Pipe;
  rlim_t FileSizeLimit = RLIM_INFINITY;
};

struct TExit {
  int Status = -1;  // the exit status, or 128 + the signal that ended it
  std::string Out;
  std::string Err;
};

std::string Drain(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  return text;
}

// The child's side of Start: its descriptors and limit, then the program.
[[noreturn]] void Exec(const std::string& program, std::vector<char*>& argv, const TCall& call, int outFd, int errFd) {
  // The signal's default action, as a shell would give it.
  std::signal(SIGXFSZ, SIG_DFL);
  ::dup2(::open("/dev/null", O_RDONLY), 0);
  switch (call.Stdout) {
    case TStdout::Pipe:
      ::dup2(outFd, 1);
      break;
    case TStdout::DevNull:
      ::dup2(::open("/dev/null", O_WRONLY), 1);
      break;
    case TStdout::DevFull:
      ::dup2(::open("/dev/full", O_WRONLY), 1);
      break;
    case TStdout::Closed:
      ::close(1);
      break;
    case TStdout::File:
      ::dup2(::open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
      break;
  }
  ::dup2(errFd, 2);
  const rlimit limit{call.FileSizeLimit, call.FileSizeLimit};
  if (call.FileSizeLimit != RLIM_INFINITY) ::setrlimit(RLIMIT_FSIZE, &limit);
  ::execv(program.c_str(), argv.data());
  ::_exit(127);
}

// Starts morvane-cli in the current directory; standard error goes to `errFd`,
// standard output to `outFd` when it is a pipe.
pid_t Start(const TCall& call, int outFd, int errFd) {
  const std::string program = std::string(MORVANE_BIN_DIR) + "/morvane-cli";
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& arg : call.Args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) Exec(program, argv, call, outFd, errFd);
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs one process to its end. Its output stays far below a pipe's capacity,
// so it is read once the process has ended.
TExit Call(const TCall& call) {
  int out[2];
  int err[2];
  EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
  EXPECT_EQ(::pipe2(err, O_CLOEXEC), 0);
  const pid_t pid = Start(call, out[1], err[1]);
  ::close(out[1]);
  ::close(err[1]);
  TExit exit;
  exit.Status = Wait(pid);
  exit.Out = Drain(out[0]);
  exit.Err = Drain(err[0]);
  return exit;
}

TEST(CliProcess, RunsOnOneReportNeverInterleave) {
  TTempDir dir;
  const std::vector<std::string> studies[] = {{}, {"--pressure-difference=150"}};
  std::vector<std::string> reports;
  for (const auto& args : studies) {
    std::vector<std::string> named = args;
    named.push_back("--output=reference.txt");
    ASSERT_EQ(Call({named, TStdout::DevNull}).Status, 0);
    reports.push_back(ReadFile("reference.txt"));
  }
  ASSERT_NE(reports[0], reports[1]);
  const int errFd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  for (int trial = 0; trial < 4; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    fs::remove("result.txt");
    std::vector<pid_t> running;
    running.reserve(24);
    for (int i = 0; i < 24; ++i) running.push_back(Start({studies[i % 2], TStdout::DevNull}, -1, errFd));
    for (const pid_t pid : running) EXPECT_EQ(Wait(pid), 0);
    const std::string report = ReadFile("result.txt");
    EXPECT_TRUE(report == reports[0] || report == reports[1]) << report.size() << " bytes:\n" << report;
  }
  ::close(errFd);
}

TEST(CliProcess, FileSizeLimitIsAnInputOutputError) {
  TTempDir dir;
  const std::string full = Golden("default-report.txt");
  for (const rlim_t limit : {rlim_t{700}, rlim_t{1100}, rlim_t{1500}}) {  // inside section 1, 2 and 3
    SCOPED_TRACE(limit);
    const TExit exit = Call({{}, TStdout::Pipe, limit});
    EXPECT_EQ(exit.Status, 4);
    EXPECT_EQ(exit.Err, "I/O error writing \"result.txt\": File too large.\n");
    EXPECT_EQ(exit.Out, "");
    EXPECT_EQ(ReadFile("result.txt"), full.substr(0, limit));
  }
}

TEST(CliProcess, StandardOutputThatCannotBeWrittenIsAnInputOutputError) {
  const struct {
    const char* What;
    TCall Call;
    const char* Cause;
  } cases[] = {
      {"JSON to a full device", {{"--json"}, TStdout::DevFull}, "No space left on device"},
      {"summary to a full device", {{}, TStdout::DevFull}, "No space left on device"},
      {"JSON to a closed standard output", {{"--json"}, TStdout::Closed}, "Bad file descriptor"},
      {"summary to a closed standard output", {{}, TStdout::Closed}, "Bad file descriptor"},
      {"help to a full device", {{"--help"}, TStdout::DevFull}, "No space left on device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TTempDir dir;
    const TExit exit = Call(c.Call);
    EXPECT_EQ(exit.Status, 4);
    EXPECT_EQ(exit.Err, std::string("morvane-cli: cannot write to standard output: ") + c.Cause + "\n");
    // The report itself is complete and is not where the output went.
    if (c.Call.Args.empty() || c.Call.Args[0] != "--help") {
      EXPECT_EQ(ReadFile("result.txt"), Golden("default-report.txt"));
    }
  }
}

// A report sent to standard output, directly or through a link, arrives
// whole ahead of the summary, and nothing is removed.
TEST(CliProcess, ReportToStandardOutput) {
  TTempDir dir;
  fs::create_symlink("/proc/self/fd/1", "out");
  for (const char* name : {"/proc/self/fd/1", "out"}) {
    SCOPED_TRACE(name);
    const TExit exit = Call({{std::string("--output=") + name}});
    EXPECT_EQ(exit.Status, 0) << exit.Err;
    EXPECT_EQ(exit.Out.substr(0, 1532), Golden("default-report.txt"));
    EXPECT_EQ(exit.Out.find("Report written to", 1532), 1532U) << exit.Out;
    EXPECT_TRUE(fs::is_symlink("out"));
  }
  // Standard output into a file: the report, then the summary after it.
  const TExit exit = Call({{"--output=/proc/self/fd/1"}, TStdout::File});
  EXPECT_EQ(exit.Status, 0) << exit.Err;
  const std::string written = ReadFile("stdout.txt");
  EXPECT_EQ(written.substr(0, 1532), Golden("default-report.txt"));
  EXPECT_EQ(written.find("Report written to", 1532), 1532U) << written;
}

// A flow index whose reciprocal leaves the number range, given as an option
// or in a design file, is refused with a sentence and status 1: no abort,
// no numeric library's text.
TEST(CliProcess, ASubnormalFlowIndexIsRefusedInASentence) {
  TTempDir dir;
  test::WriteFile("design.json", R"({
  "format": "morvane-design",
  "version": 1,
  "inputs": {"barrel-diameter": 9.0, "channel-depth": 0.28, "screw-pitch": 9.0, "flight-width": 0.9,
             "length-ratio": 10.0, "viscosity": 2000.0, "density": 1.0, "screw-speed": 50.0,
             "pressure-difference": 100.0},
  "melt": {"model": "power-law", "consistency": 20000, "flow-index": 1e-320}
})");
  const std::vector<std::string> melt = {"--melt", "power-law", "--consistency", "20000", "--flow-index", "1e-320"};
  std::vector<std::string> profile = {"profile", "--output-rate", "100"};
  profile.insert(profile.end(), melt.begin(), melt.end());
  std::vector<std::string> analyze = {"analyze"};
  analyze.insert(analyze.end(), melt.begin(), melt.end());
  const std::vector<std::string> calls[] = {profile, analyze, {"profile", "--design", "design.json"}};
  for (const std::vector<std::string>& args : calls) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    const TExit exit = Call({args});
    EXPECT_EQ(exit.Status, 1) << exit.Err;
    EXPECT_NE(exit.Err.find("flow index is too small: 1/n leaves the number range"), std::string::npos) << exit.Err;
    EXPECT_EQ(exit.Err.find("boost"), std::string::npos) << exit.Err;
    EXPECT_EQ(exit.Err.find("terminate"), std::string::npos) << exit.Err;
  }
}

}  // namespace
}  // namespace morvane
