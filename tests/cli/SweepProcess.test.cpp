// The sweep as a process: Ctrl+C stops it at a row boundary with a valid
// file, and nothing but the outcome goes to a standard error that is not a
// terminal. A slow profile, seek or fit stopped by a signal: it ends with
// the signal's status, writes no file and leaves an old one and the
// materials library as they were.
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
#include <cmath>
#include <filesystem>
#include <fstream>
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
  std::string TmpDir{};    // TMPDIR, when set
  std::string OutFile{};   // standard output into this file, when set
  std::string DataHome{};  // XDG_DATA_HOME, when set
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
    if (std::string(*e).rfind("TMPDIR=", 0) != 0 &&
        (start.DataHome.empty() || std::string(*e).rfind("XDG_DATA_HOME=", 0) != 0))
      envStrings.emplace_back(*e);
  if (!start.TmpDir.empty()) envStrings.push_back("TMPDIR=" + start.TmpDir);
  if (!start.DataHome.empty()) envStrings.push_back("XDG_DATA_HOME=" + start.DataHome);
  std::vector<char*> envp;
  envp.reserve(envStrings.size() + 1);
  for (std::string& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);
  // Everything the child needs is made before fork: it only calls
  // async-signal-safe functions before exec.
  const int err = ::open(start.ErrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int out =
      start.OutFile.empty() ? -1 : ::open(start.OutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(err, STDERR_FILENO);
    const int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, STDIN_FILENO);
    if (start.CloseStandardOutput) ::close(STDOUT_FILENO);
    if (out >= 0) ::dup2(out, STDOUT_FILENO);
    if (start.FileSizeLimit != RLIM_INFINITY) {
      const struct rlimit limit { start.FileSizeLimit, start.FileSizeLimit };
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(err);
  if (out >= 0) ::close(out);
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
  // No scratch file of the chart is left. The toolkit's own runtime folder
  // (runtime-USER, made in TMPDIR when XDG_RUNTIME_DIR is unset, and kept
  // there by every run of the renderer) is not one of them.
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator("tmp"))
    EXPECT_EQ(entry.path().filename().string().rfind("morvane-chart-", 0), std::string::npos) << entry.path();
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

// The processor time `pid` has used, in clock ticks; none once it has ended
// (a zombie) or is gone.
std::optional<long> CpuTicks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  std::getline(stat, text);
  const std::size_t name = text.rfind(')');
  if (name == std::string::npos) return std::nullopt;
  // After the name: the state (field 3), ..., utime and stime (fields 14, 15).
  std::istringstream fields(text.substr(name + 2));
  std::vector<std::string> f;
  for (std::string field; f.size() < 13 && fields >> field;) f.push_back(field);
  if (f.size() < 13 || f[0] == "Z") return std::nullopt;
  return std::stol(f[11]) + std::stol(f[12]);
}

// Until `pid` has computed for a fifth of a second: past its options and
// files, well into its work.
bool Computing(pid_t pid) {
  const long ticks = std::max(1L, ::sysconf(_SC_CLK_TCK) / 5);
  for (int i = 0; i < 3000; ++i) {
    const std::optional<long> used = CpuTicks(pid);
    if (!used) return false;
    if (*used >= ticks) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// A profile that takes minutes: a Carreau-Yasuda melt with an infinite-shear
// viscosity (every plate by quadrature), fed with solids through a short
// screw into a narrow die.
std::vector<std::string> SlowProfile(std::vector<std::string> args) {
  for (const char* a : {"--zone",
                        "turns=2,depth=0.8",
                        "--zone",
                        "turns=1,depth=0.8",
                        "--barrel-temperature",
                        "200",
                        "--heat-transfer",
                        "500",
                        "--die",
                        "capillary:radius=0.1,length=3",
                        "--melting-point",
                        "110",
                        "--solid-density",
                        "0.5",
                        "--solid-temperature",
                        "25",
                        "--heat-of-fusion",
                        "130",
                        "--solid-heat-capacity",
                        "2.3",
                        "--melt-conductivity",
                        "0.25",
                        "--melt",
                        "carreau-yasuda",
                        "--zero-shear-viscosity",
                        "50000",
                        "--relaxation-time",
                        "0.5",
                        "--yasuda-a",
                        "0.7",
                        "--flow-index",
                        "0.35",
                        "--infinite-shear-viscosity",
                        "10",
                        "--melt-temperature",
                        "190",
                        "--reference-temperature",
                        "200",
                        "--temperature-sensitivity",
                        "0.01"})
    args.emplace_back(a);
  return args;
}

// Rheometer data that take a fit seconds: 20,000 points of a
// Carreau-Yasuda melt at three temperatures, with a little scatter.
void WriteSlowFitData(const std::string& name) {
  std::string csv = "shear_rate,viscosity,temperature\n";
  for (int i = 0; i < 20000; ++i) {
    const double T = 180 + 20 * (i % 3);
    const int step = i / 3;  // the same rate at the three temperatures
    const double rate = std::pow(10.0, -1 + 5.0 * step / 6667.0);
    const double shift = std::exp(-0.01 * (T - 200));
    const double eta = 5000 * shift * std::pow(1 + std::pow(0.5 * shift * rate, 0.7), (0.35 - 1) / 0.7) *
                       (1 + 0.03 * std::sin(i * 0.7));
    csv += std::to_string(rate) + ',' + std::to_string(eta) + ',' + std::to_string(T) + '\n';
  }
  test::WriteFile(name, csv);
}

// The names in the current directory, sorted, the data folder's files too.
std::vector<std::string> Names() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator("."))
    if (!entry.is_directory()) names.push_back(std::filesystem::relative(entry.path(), ".").string());
  std::sort(names.begin(), names.end());
  return names;
}

// Ctrl+C or SIGTERM while a slow profile, a seek over profiles, a fit or a
// sweep of slow rows computes: the run ends with the signal's status (a
// generous bound only guards against a hang), prints nothing on standard
// output, writes no --out or --plot file, leaves an old --out file and the
// materials library as they were, and says so.
TEST(SweepProcess, AStopSignalEndsASlowComputationWritingNothing) {
  const std::string ldpe = MORVANE_SOURCE_DIR "/docs/examples/ldpe-power-law.csv";
  const struct {
    const char* Name;
    std::vector<std::string> Args;
    std::vector<std::string> Files;  // besides err.txt, out.txt, the fit's data and the library
    const char* Says;
  } cases[] = {
      {"profile into an old file",
       SlowProfile({"profile", "--out", "old.csv"}),
       {"old.csv"},
       "the profile is not finished"},
      {"profile into a new file",
       SlowProfile({"profile", "--format", "jsonl", "--out", "new.jsonl"}),
       {},
       "the profile is not finished"},
      {"profile as JSON", SlowProfile({"profile", "--json"}), {}, "the profile is not finished"},
      {"seek over profiles",
       SlowProfile(
           {"seek", "--json", "--solve", "screw-speed", "--target", "discharge-temperature=230", "--within", "5:300"}),
       {},
       "the seek is not finished"},
      {"fit, saved and drawn",
       {"materials", "fit", "many.csv", "--model", "carreau-yasuda", "--name", "Slow", "--save", "--plot", "fit.svg"},
       {},
       "the fit is not finished; nothing is saved or drawn"},
      {"sweep of slow rows",
       SlowProfile({"sweep", "--vary", "die1.radius=0.1,0.09", "--out", "rows.csv"}),
       {"rows.csv"},
       "0 of 2 rows written to rows.csv"},
  };
  for (const auto& k : cases) {
    for (const int signal : {SIGINT, SIGTERM}) {
      SCOPED_TRACE(std::string(k.Name) + (signal == SIGINT ? ", SIGINT" : ", SIGTERM"));
      TTempDir dir;
      const std::string data = (dir.Path() / "data").string();
      WriteSlowFitData("many.csv");
      // The library holds a material before: it must stay byte for byte.
      const pid_t kept = Start({.Args = {"materials", "fit", ldpe, "--model", "power-law", "--reference-temperature",
                                         "0", "--name", "Kept", "--save"},
                                .OutFile = "out.txt",
                                .DataHome = data});
      ASSERT_EQ(WaitAtMost(kept, 60), kExitComplete) << ReadFile("err.txt");
      const std::string library = ReadFile(data + "/morvane/materials.json");
      test::WriteFile("old.csv", "precious\r\n");
      const std::vector<std::string> before = Names();

      const pid_t pid = Start({.Args = k.Args, .OutFile = "out.txt", .DataHome = data});
      ASSERT_GT(pid, 0);
      ASSERT_TRUE(Computing(pid)) << ReadFile("err.txt");
      ::kill(pid, signal);
      EXPECT_EQ(WaitAtMost(pid, 30), 128 + signal) << ReadFile("err.txt");
      EXPECT_EQ(ReadFile("out.txt"), "");
      EXPECT_EQ(ReadFile("old.csv"), "precious\r\n");
      EXPECT_EQ(ReadFile(data + "/morvane/materials.json"), library);
      std::vector<std::string> expected = before;
      for (const std::string& file : k.Files)
        if (std::find(expected.begin(), expected.end(), file) == expected.end()) expected.push_back(file);
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(Names(), expected);
      const std::string err = ReadFile("err.txt");
      EXPECT_NE(err.find(k.Says), std::string::npos) << err;
    }
  }
}

}  // namespace
}  // namespace morvane::cli
