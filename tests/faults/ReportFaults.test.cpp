// Faults in and around the report, in one place. In each case the run ends
// with the outcome and message the user needs, asks its host for exactly
// what it should, and nothing is lost that should be kept: sections already
// written stay on disk, an older report survives a run that ends before
// section 1, an unfinished report is removed only when a later section
// cannot be opened and only while it is still the file the run emptied.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "report/ResultFile.h"
#include "run/CalcRun.h"
#include "tests/faults/ReopenFaults.h"
#include "tests/support/TestSupport.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TRecordingHost;
using test::TTempDir;
using test::WriteFile;

constexpr const char* kNoSpace = "No space left on device";

// The three sections of the default report, as the writers produce them.
struct TDefaultReport {
  TRunResult Run;
  std::string Section1, Section2, Section3;
};

TDefaultReport MakeDefaultReport() {
  TTempDir dir;
  TRecordingHost host;
  TDefaultReport report{RunCalculation(InitialInputTexts(), "default.txt", '.', host), {}, {}, {}};
  report.Section1 = FormatResult1(report.Run.Data, '.');
  report.Section2 = FormatResult2(report.Run.Data, '.');
  report.Section3 = FormatWats(report.Run.Data, '.');
  return report;
}

const TDefaultReport& Default() {
  static const TDefaultReport report = MakeDefaultReport();
  return report;
}

TEST(ReportFaults, DefaultReportIsWhatTheFaultTestsExpect) {
  ASSERT_EQ(Default().Run.Outcome, TRunOutcome::Complete);
  EXPECT_EQ(Default().Section1.size() + Default().Section2.size() + Default().Section3.size(), 1532U);
}

// A small tmpfs as the report's directory, so that the disk really fills up.
class DiskFull : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root; the disk-full faults are not exercised";
    Mount_ = Dir_.Path() / "small";
    fs::create_directories(Mount_);
    if (::mount("morvane-test", Mount_.c_str(), "tmpfs", 0, "size=16k,mode=0777") != 0) {
      const int error = errno;
      GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(error) << ")";
    }
    Mounted_ = true;
  }
  void TearDown() override {
    if (Mounted_) ::umount2(Mount_.c_str(), MNT_DETACH);
  }

  // Fills every free block with a filler file, unbuffered so that the last
  // partial block is used too.
  void Fill() {
    std::FILE* filler = std::fopen((Mount_ / "filler").c_str(), "wb");
    ASSERT_NE(filler, nullptr);
    std::setvbuf(filler, nullptr, _IONBF, 0);
    const std::string block(4096, 'x');
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
    }
    while (std::fwrite(block.data(), 1, 1, filler) == 1) {
    }
    std::fclose(filler);
  }

  TTempDir Dir_;
  fs::path Mount_;
  bool Mounted_ = false;
};

TEST_F(DiskFull, SectionOneRunsOutOfSpace) {
  Fill();
  const std::string name = (Mount_ / "result.txt").string();
  TRecordingHost host;
  const TRunResult result = RunCalculation(InitialInputTexts(), name, '.', host);

  EXPECT_EQ(result.Outcome, TRunOutcome::IoError);
  EXPECT_NE(result.Message.find(kNoSpace), std::string::npos) << result.Message;
  EXPECT_NE(result.Message.find(name), std::string::npos) << result.Message;
  // One error box and nothing else: no deletion, no re-read, no dialog.
  EXPECT_EQ(host.Events, std::vector<std::string>{"error:" + result.Message});
  // The section stays as far as it got; here the disk took none of it.
  ASSERT_TRUE(fs::exists(name));
  EXPECT_TRUE(Default().Section1.starts_with(ReadFile(name)));
}

TEST_F(DiskFull, FreeingSpaceLetsTheNextRunComplete) {
  Fill();
  const std::string name = (Mount_ / "result.txt").string();
  TRecordingHost failing;
  EXPECT_EQ(RunCalculation(InitialInputTexts(), name, '.', failing).Outcome, TRunOutcome::IoError);
  fs::remove(Mount_ / "filler");
  TRecordingHost host;
  EXPECT_EQ(RunCalculation(InitialInputTexts(), name, '.', host).Outcome, TRunOutcome::Complete);
  EXPECT_EQ(ReadFile(name), Default().Section1 + Default().Section2 + Default().Section3);
}

// A file size limit stops a write part way through a section, the way a
// filling disk does on a file system with small blocks.
class SizeLimit : public ::testing::Test {
 protected:
  void SetUp() override {
    ::getrlimit(RLIMIT_FSIZE, &Saved_);
    Handler_ = std::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead of ending the process
  }
  void TearDown() override {
    ::setrlimit(RLIMIT_FSIZE, &Saved_);
    std::signal(SIGXFSZ, Handler_);
  }
  void Limit(std::size_t bytes) {
    rlimit limit = Saved_;
    limit.rlim_cur = bytes;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  }

  TTempDir Dir_;
  rlimit Saved_{};
  void (*Handler_)(int) = SIG_DFL;
};

TEST_F(SizeLimit, WriteStopsInsideAnySection) {
  const TDefaultReport& d = Default();
  const std::size_t cuts[] = {
      d.Section1.size() / 2,                                         // inside section 1
      d.Section1.size() + d.Section2.size() / 2,                     // inside section 2
      d.Section1.size() + d.Section2.size() + d.Section3.size() / 2  // inside section 3
  };
  const std::string full = d.Section1 + d.Section2 + d.Section3;
  for (const std::size_t cut : cuts) {
    SCOPED_TRACE(cut);
    Limit(cut);
    TRecordingHost host;
    const TRunResult result = RunCalculation(InitialInputTexts(), "result.txt", '.', host);
    TearDown();  // lift the limit before looking at the file
    SetUp();
    EXPECT_EQ(result.Outcome, TRunOutcome::IoError);
    EXPECT_NE(result.Message.find(std::strerror(EFBIG)), std::string::npos) << result.Message;
    EXPECT_EQ(host.Events, std::vector<std::string>{"error:" + result.Message});
    // The failing section leaves FileWritten as the last finished one left it.
    EXPECT_EQ(result.Data.FileWritten, cut > d.Section1.size());
    // Everything before the cut is on disk, byte for byte: earlier sections are kept.
    EXPECT_EQ(ReadFile("result.txt"), full.substr(0, cut));
  }
}

constexpr const char* kOlderReport = "    [ Input data ] \r\nan older report, byte for byte\r\n";
constexpr const char* kAbsent = "<absent>";
constexpr const char* kFifo = "<fifo>";
const std::string kFileMessageEvent = "message:File can not open!";
const std::vector<std::string> kAbandoned = {kFileMessageEvent, "delete:result.txt", "refresh"};

void WriteOlderReport() { WriteFile("result.txt", kOlderReport); }

struct TFaultRow {
  const char* What;
  std::string Name = "result.txt";
  std::function<void()> Prepare = [] {};                   // in the row's own directory, before the run
  std::vector<std::pair<TInput, const char*>> Texts = {};  // inputs other than the initial ones
  int FailReopen = 0;                                      // the reopen that fails: 1 for section 2, 2 for 3
  int ChangeBeforeReopen = 0;                              // the reopen that `Change` runs before
  std::function<void()> Change = nullptr;                  // what happens to the report between sections
  bool Unprivileged = false;                               // run as an ordinary user, whom file modes bind
  bool Locked = false;                                     // another run holds the report's lock throughout
  TRunOutcome Outcome = TRunOutcome::FileNotOpened;
  std::vector<std::string> Events = {kFileMessageEvent};
  // Each file afterwards: its bytes, kAbsent or kFifo.
  std::vector<std::pair<std::string, std::string>> Files = {{"result.txt", kAbsent}};
  std::string Cause = "";  // the run's cause beyond the message
};

// A report that can be created but not reopened: write-only for the user
// running it, so section 2 cannot be opened for reading and writing. Root
// ignores file modes, so the row runs as "nobody" then.
void MakeWriteOnlyReport() {
  const fs::path dir = fs::current_path();
  ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(dir.c_str(), 65534, static_cast<gid_t>(-1)), 0);
  }
  WriteFile("result.txt", "an older report\r\n");
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown("result.txt", 65534, static_cast<gid_t>(-1)), 0);
  }
  ASSERT_EQ(::chmod("result.txt", 0200), 0);
}

TEST(ReportFaults, EveryFaultEndsTheRunAsItShould) {
  const std::string devFullError = "error:I/O error writing \"/dev/full\": No space left on device.";
  const TFaultRow rows[] = {
      // Section 1 cannot be opened: the message, nothing else.
      {.What = "a directory that does not exist", .Name = "no-such-directory/result.txt"},
      {.What = "an empty name", .Name = ""},
      {.What = "the name of a directory",
       .Name = "reports",
       .Prepare = [] { fs::create_directory("reports"); },
       .Files = {{"result.txt", kAbsent}}},
      {.What = "the current directory", .Name = "."},
      {.What = "a directory part that is a regular file",
       .Name = "notes/result.txt",
       .Prepare = [] { WriteFile("notes", "keep me\n"); },
       .Files = {{"notes", "keep me\n"}}},
      {.What = "a FIFO that nobody reads",
       .Prepare = [] { ASSERT_EQ(::mkfifo("result.txt", 0600), 0); },
       .Files = {{"result.txt", kFifo}}},
      {.What = "a read-only report",
       .Prepare =
           [] {
             ASSERT_EQ(::chmod(fs::current_path().c_str(), 0777), 0);
             WriteOlderReport();
             ASSERT_EQ(::chmod("result.txt", 0444), 0);
           },
       .Unprivileged = true,
       .Files = {{"result.txt", kOlderReport}}},
      {.What = "a report another run keeps locked: not emptied",
       .Prepare = WriteOlderReport,
       .Locked = true,
       .Files = {{"result.txt", kOlderReport}},
       .Cause = "another run kept the report locked (waited 0.05 s)"},
      // A write fails after the open: the error box alone.
      {.What = "a full device",
       .Name = "/dev/full",
       .Outcome = TRunOutcome::IoError,
       .Events = {devFullError},
       .Files = {}},
      // Section 2 or 3 cannot be opened: the message, the unfinished report
      // removed, the list re-read.
      {.What = "section 2 cannot be reopened", .FailReopen = 1, .Events = kAbandoned},
      {.What = "section 3 cannot be reopened", .FailReopen = 2, .Events = kAbandoned},
      {.What = "section 2 cannot be read and written",
       .Prepare = MakeWriteOnlyReport,
       .Unprivileged = true,
       .Events = kAbandoned},
      {.What = "report removed before section 2: not created again",
       .ChangeBeforeReopen = 1,
       .Change = [] { fs::remove("result.txt"); },
       .Events = kAbandoned},
      {.What = "report removed before section 3: not created again",
       .ChangeBeforeReopen = 2,
       .Change = [] { fs::remove("result.txt"); },
       .Events = kAbandoned},
      {.What = "report replaced before section 2: the other file is kept",
       .ChangeBeforeReopen = 1,
       .Change =
           [] {
             fs::rename("result.txt", "moved.txt");
             WriteFile("result.txt", "someone else's\r\n");
           },
       .Events = kAbandoned,
       .Files = {{"result.txt", "someone else's\r\n"}, {"moved.txt", Default().Section1}}},
      {.What = "report replaced by a FIFO before section 3: the FIFO is kept",
       .ChangeBeforeReopen = 2,
       .Change =
           [] {
             fs::remove("result.txt");
             ASSERT_EQ(::mkfifo("result.txt", 0600), 0);
           },
       .Events = kAbandoned,
       .Files = {{"result.txt", kFifo}}},
      // The run ends before section 1: an older report stays byte for byte.
      {.What = "barrel diameter 0",
       .Prepare = WriteOlderReport,
       .Texts = {{TInput::BarrelDiameter, "0"}},
       .Outcome = TRunOutcome::FloatFault,
       .Events = {"error:Floating point division by zero in the barrel-diameter flows (HelixAngle)."},
       .Files = {{"result.txt", kOlderReport}}},
      {.What = "flight as wide as the pitch",
       .Prepare = WriteOlderReport,
       .Texts = {{TInput::FlightWidth, "9.0"}},
       .Outcome = TRunOutcome::FloatFault,
       .Events = {"error:Floating point division by zero in the drag-flow edge-effect factor (DepthWidthRatio)."},
       .Files = {{"result.txt", kOlderReport}}},
      {.What = "input that breaks the rule",
       .Prepare = WriteOlderReport,
       .Texts = {{TInput::LengthRatio, "10,0"}},
       .Outcome = TRunOutcome::InputRejected,
       .Events = {"message:Input data is not proper, change and try again!"},
       .Files = {{"result.txt", kOlderReport}}},
      {.What = "input beyond the double range",
       .Prepare = WriteOlderReport,
       .Texts = {{TInput::PressureDifference, "1e400"}},
       .Outcome = TRunOutcome::InputRejected,
       .Events = {"message:Input data is not proper, change and try again!"},
       .Files = {{"result.txt", kOlderReport}}},
  };
  for (const TFaultRow& row : rows) {
    SCOPED_TRACE(row.What);
    TTempDir dir;
    row.Prepare();
    TInputTexts texts = InitialInputTexts();
    for (const auto& [field, text] : row.Texts) texts[field] = text;
    test::FailReopen(row.FailReopen);
    test::BeforeReopen(row.ChangeBeforeReopen, row.Change);
    const uid_t user = ::geteuid();
    if (row.Unprivileged && user == 0) {
      ASSERT_EQ(::seteuid(65534), 0);  // nobody
    }
    const int holder = row.Locked ? ::open("result.txt", O_RDONLY | O_CLOEXEC) : -1;
    if (row.Locked) {
      EXPECT_EQ(::flock(holder, LOCK_EX), 0);
    }
    TRecordingHost host;
    host.LockWait = std::chrono::milliseconds{50};
    const TRunResult result = RunCalculation(texts, row.Name, '.', host);
    if (holder >= 0) ::close(holder);
    if (row.Unprivileged && user == 0) {
      ASSERT_EQ(::seteuid(user), 0);
    }
    test::FailReopen(0);
    test::BeforeReopen(0, nullptr);

    EXPECT_EQ(result.Outcome, row.Outcome);
    EXPECT_EQ(host.Events, row.Events);
    // The run returns the text it showed.
    EXPECT_EQ(result.Message, row.Events.front().substr(row.Events.front().find(':') + 1));
    EXPECT_FALSE(result.Data.FileWritten);
    EXPECT_EQ(result.Cause, row.Cause);
    for (const auto& [name, expected] : row.Files) {
      SCOPED_TRACE(name);
      if (expected == kAbsent) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(name)));
      } else if (expected == kFifo) {
        EXPECT_TRUE(fs::is_fifo(name));
      } else {
        EXPECT_EQ(ReadFile(name), expected);
      }
    }
  }
}

}  // namespace
}  // namespace morvane
