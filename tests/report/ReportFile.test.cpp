// The report's file across the three sections: every kind of target the name
// can lead to, the lock, and what may be removed afterwards.
#include "report/ReportFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "tests/support/TestSupport.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TTempDir;
using test::WriteFile;

constexpr const char* kSections[] = {"section one\r\n", "section two\r\n", "section three\r\n"};
const std::string kWhole = std::string(kSections[0]) + kSections[1] + kSections[2];

// A descriptor closed at the end of its scope.
class TDescriptor {
 public:
  explicit TDescriptor(int fd) : Fd_(fd) {}
  ~TDescriptor() {
    if (Fd_ >= 0) ::close(Fd_);
  }
  TDescriptor(const TDescriptor&) = delete;
  TDescriptor& operator=(const TDescriptor&) = delete;
  int Get() const { return Fd_; }

 private:
  int Fd_;
};

// Everything a non-blocking reader has received so far.
std::string Available(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

// Writes the three sections as a run does; returns how many were written.
int WriteAll(TReportFile& file) {
  if (!file.WriteFirst(kSections[0])) return 0;
  if (!file.Append(kSections[1])) return 1;
  return file.Append(kSections[2]) ? 3 : 2;
}

// Targets that cannot be reopened or positioned get all three sections, in
// order, through the descriptor of the first; none of them is the run's own
// regular file, so none may be removed.
TEST(ReportFile, TargetsThatAreNotRegularFilesGetTheWholeReport) {
  TTempDir dir;
  int pipeEnds[2];
  ASSERT_EQ(::pipe2(pipeEnds, O_NONBLOCK | O_CLOEXEC), 0);
  const TDescriptor pipeReader(pipeEnds[0]);
  const TDescriptor pipeWriter(pipeEnds[1]);
  const std::string pipeName = "/proc/self/fd/" + std::to_string(pipeWriter.Get());
  fs::create_symlink(pipeName, "link-to-pipe");
  ASSERT_EQ(::mkfifo("fifo", 0600), 0);
  const TDescriptor fifoReader(::open("fifo", O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  ASSERT_GE(fifoReader.Get(), 0);

  const struct {
    const char* What;
    std::string Name;
    int Reader;  // -1: nothing to read back
  } cases[] = {
      {"pipe", pipeName, pipeReader.Get()},
      {"link to a pipe", "link-to-pipe", pipeReader.Get()},
      {"FIFO with a reader", "fifo", fifoReader.Get()},
      {"character device", "/dev/null", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TReportFile file(c.Name);
    EXPECT_EQ(WriteAll(file), 3);
    EXPECT_FALSE(file.Identity().Owned);
    file.Release();
    if (c.Reader >= 0) {
      EXPECT_EQ(Available(c.Reader), kWhole);
    }
    EXPECT_FALSE(RemoveOwnReport(c.Name, file.Identity()));
  }
  EXPECT_TRUE(fs::is_symlink("link-to-pipe"));
  EXPECT_TRUE(fs::is_fifo("fifo"));
}

TEST(ReportFile, FifoWithoutAReaderCannotBeOpened) {
  TTempDir dir;
  ASSERT_EQ(::mkfifo("fifo", 0600), 0);
  TReportFile file("fifo");
  EXPECT_FALSE(file.WriteFirst(kSections[0]));  // at once, instead of waiting for a reader
  EXPECT_TRUE(fs::is_fifo("fifo"));
}

// Only the name that still leads to the very regular file the run emptied
// is removed.
TEST(ReportFile, OnlyTheRunsOwnRegularFileIsRemoved) {
  const struct {
    const char* What;
    std::function<void()> Change;  // what happens to the name after the run wrote it
    const char* Name;
    bool Removed;
  } cases[] = {
      {"unchanged", [] {}, "result.txt", true},
      {"replaced by another file",
       [] {
         fs::remove("result.txt");
         WriteFile("result.txt", "someone else's\r\n");
       },
       "result.txt", false},
      {"a second name of the same file", [] { fs::create_hard_link("result.txt", "alias.txt"); }, "alias.txt", true},
      {"a symbolic link to it", [] { fs::create_symlink("result.txt", "link.txt"); }, "link.txt", false},
      {"a FIFO in its place",
       [] {
         fs::remove("result.txt");
         ASSERT_EQ(::mkfifo("result.txt", 0600), 0);
       },
       "result.txt", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TTempDir dir;
    TReportFile file("result.txt");
    ASSERT_TRUE(file.WriteFirst(kSections[0]));
    EXPECT_TRUE(file.Identity().Owned);
    c.Change();
    const auto before = fs::symlink_status(c.Name).type();
    EXPECT_EQ(RemoveOwnReport(c.Name, file.Identity()), c.Removed);
    EXPECT_EQ(fs::exists(fs::symlink_status(c.Name)), !c.Removed);
    if (!c.Removed) {
      EXPECT_EQ(fs::symlink_status(c.Name).type(), before);
    }
  }
}

TEST(ReportFile, ALaterSectionWritesOnlyTheFileTheFirstOneEmptied) {
  TTempDir dir;
  TReportFile file("result.txt");
  ASSERT_TRUE(file.WriteFirst(kSections[0]));
  fs::rename("result.txt", "moved.txt");
  WriteFile("result.txt", "someone else's\r\n");
  EXPECT_FALSE(file.Append(kSections[1]));
  EXPECT_EQ(ReadFile("result.txt"), "someone else's\r\n");
  EXPECT_EQ(ReadFile("moved.txt"), kSections[0]);
}

bool Locked(const char* name) {
  const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
  const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return locked;
}

// The lock is held from the first section to the last and let go by
// Release; while another holds it, the report is neither emptied nor written.
TEST(ReportFile, LockIsHeldAcrossTheSectionsAndWaitedFor) {
  TTempDir dir;
  {
    TReportFile file("result.txt");
    ASSERT_TRUE(file.WriteFirst(kSections[0]));
    EXPECT_TRUE(Locked("result.txt"));
    ASSERT_TRUE(file.Append(kSections[1]));
    EXPECT_TRUE(Locked("result.txt"));
    ASSERT_TRUE(file.Append(kSections[2]));
    EXPECT_TRUE(Locked("result.txt"));
    file.Release();
    EXPECT_FALSE(Locked("result.txt"));
  }
  EXPECT_EQ(ReadFile("result.txt"), kWhole);

  auto holder = std::make_unique<TDescriptor>(::open("result.txt", O_RDONLY | O_CLOEXEC));
  ASSERT_EQ(::flock(holder->Get(), LOCK_EX), 0);
  for (bool first : {true, false}) {
    SCOPED_TRACE(first ? "first section" : "later section alone");
    TReportFile file("result.txt", std::chrono::milliseconds{30});
    EXPECT_FALSE(first ? file.WriteFirst(kSections[0]) : file.Append(kSections[1]));
    EXPECT_TRUE(file.LockTimedOut());
    EXPECT_EQ(ReadFile("result.txt"), kWhole);  // not emptied, not appended to
  }
  holder.reset();
  TReportFile file("result.txt", std::chrono::milliseconds{30});
  EXPECT_EQ(WriteAll(file), 3);
  EXPECT_FALSE(file.LockTimedOut());
  EXPECT_EQ(ReadFile("result.txt"), kWhole);
}

// A later section written without a first one (an existing report, appended
// to) is not the run's own file.
TEST(ReportFile, AppendingAloneNeverCreatesAndOwnsNothing) {
  TTempDir dir;
  TReportFile missing("result.txt");
  EXPECT_FALSE(missing.Append(kSections[1]));
  EXPECT_FALSE(fs::exists("result.txt"));
  WriteFile("result.txt", kSections[0]);
  TReportFile existing("result.txt");
  EXPECT_TRUE(existing.Append(kSections[1]));
  EXPECT_TRUE(existing.Append(kSections[2]));
  EXPECT_FALSE(existing.Identity().Owned);
  EXPECT_FALSE(RemoveOwnReport("result.txt", existing.Identity()));
  EXPECT_EQ(ReadFile("result.txt"), kWhole);
}

}  // namespace
}  // namespace morvane
