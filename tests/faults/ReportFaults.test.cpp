// Faults injected into the report writer. In each case the run ends with the
// outcome and message the user needs, and nothing is lost that should be
// kept: sections already written stay on disk, an older report survives a
// run that faults before section 1, an unfinished report is removed only
// when a section cannot be opened.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "report/ResultFile.h"
#include "run/CalcRun.h"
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
    // Everything before the cut is on disk, byte for byte: earlier sections are kept.
    EXPECT_EQ(ReadFile("result.txt"), full.substr(0, cut));
  }
}

TEST(ReportFaults, DevFullGivesAnIoErrorNamingTheCause) {
  TRecordingHost host;
  const TRunResult result = RunCalculation(InitialInputTexts(), "/dev/full", '.', host);
  EXPECT_EQ(result.Outcome, TRunOutcome::IoError);
  EXPECT_NE(result.Message.find(kNoSpace), std::string::npos) << result.Message;
  EXPECT_NE(result.Message.find("/dev/full"), std::string::npos) << result.Message;
  EXPECT_EQ(host.Events, std::vector<std::string>{"error:" + result.Message});
}

TEST(ReportFaults, WriterOnDevFullThrowsAndLeavesFileWrittenAlone) {
  for (auto writer : {&WriteResult1, &WriteResult2, &WriteWats}) {
    TCalcData data = Default().Run.Data;
    data.FileWritten = true;
    TReportFile file("/dev/full");
    EXPECT_THROW(writer(data, file, '.'), TReportIoError);
    EXPECT_TRUE(data.FileWritten);
  }
}

TEST(ReportFaults, ReportRemovedBeforeALaterSectionIsNotRecreated) {
  for (auto writer : {&WriteResult2, &WriteWats}) {
    TTempDir dir;
    TCalcData data = Default().Run.Data;
    TReportFile file("result.txt");
    ASSERT_TRUE(WriteResult1(data, file, '.'));
    fs::remove("result.txt");
    EXPECT_FALSE(writer(data, file, '.'));
    EXPECT_FALSE(data.FileWritten);
    EXPECT_FALSE(fs::exists("result.txt")) << "a later section must never create the report";
  }
}

// A report that can be created but not reopened (write-only for the user
// running it): section 2 cannot be opened, so the run removes the unfinished
// report and re-reads the list. Root ignores file modes, so as root the run
// takes an unprivileged effective user for the duration.
TEST(ReportFaults, SectionTwoThatCannotBeOpenedRemovesTheUnfinishedReport) {
  TTempDir dir;
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
  const uid_t user = ::geteuid() == 0 ? 65534 : ::geteuid();  // nobody
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(dir.Path().c_str(), user, static_cast<gid_t>(-1)), 0);
  }
  WriteFile("result.txt", "an older report\r\n");
  ASSERT_EQ(::chown("result.txt", user, static_cast<gid_t>(-1)), 0);
  ASSERT_EQ(::chmod("result.txt", 0200), 0);

  const uid_t saved = ::geteuid();
  if (saved == 0) {
    ASSERT_EQ(::seteuid(user), 0);
  }
  TRecordingHost host;
  const TRunResult result = RunCalculation(InitialInputTexts(), "result.txt", '.', host);
  if (saved == 0) {
    ASSERT_EQ(::seteuid(saved), 0);
  }

  EXPECT_EQ(result.Outcome, TRunOutcome::FileNotOpened);
  EXPECT_EQ(result.Message, kFileMessage);
  EXPECT_EQ(host.Events, (std::vector<std::string>{"message:File can not open!", "delete:result.txt", "refresh"}));
  EXPECT_FALSE(fs::exists("result.txt"));
}

TEST(ReportFaults, DirectoryPartThatIsARegularFile) {
  TTempDir dir;
  WriteFile("notes", "keep me\n");
  TRecordingHost host;
  const TRunResult result = RunCalculation(InitialInputTexts(), "notes/result.txt", '.', host);
  EXPECT_EQ(result.Outcome, TRunOutcome::FileNotOpened);
  EXPECT_EQ(result.Message, kFileMessage);
  // No deletion and no re-read after a failure to create section 1.
  EXPECT_EQ(host.Events, std::vector<std::string>{"message:File can not open!"});
  EXPECT_EQ(ReadFile("notes"), "keep me\n");
}

// Runs that end before section 1 leave an older report of the same name as it was.
TEST(ReportFaults, OlderReportSurvivesARunThatFaultsBeforeSectionOne) {
  struct {
    const char* What;
    TInput Field;
    const char* Text;
    TRunOutcome Outcome;
  } const cases[] = {
      {"barrel diameter 0", TInput::BarrelDiameter, "0", TRunOutcome::FloatFault},
      {"flight width as wide as the pitch", TInput::FlightWidth, "9.0", TRunOutcome::FloatFault},
      {"input that breaks the rule", TInput::LengthRatio, "10,0", TRunOutcome::InputRejected},
      {"input beyond the double range", TInput::PressureDifference, "1e400", TRunOutcome::InputRejected},
  };
  const std::string older = "    [ Input data ] \r\nan older report, byte for byte\r\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TTempDir dir;
    WriteFile("result.txt", older);
    TInputTexts texts = InitialInputTexts();
    texts[c.Field] = c.Text;
    TRecordingHost host;
    const TRunResult result = RunCalculation(texts, "result.txt", '.', host);
    EXPECT_EQ(result.Outcome, c.Outcome);
    EXPECT_EQ(ReadFile("result.txt"), older);
    ASSERT_EQ(host.Events.size(), 1U);
    EXPECT_EQ(host.Events[0].rfind(c.Outcome == TRunOutcome::FloatFault ? "error:" : "message:", 0), 0U);
  }
}

}  // namespace
}  // namespace morvane
