#include "report/ReportFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

namespace morvane {
namespace {

// Never blocks in open (a FIFO without a reader fails with ENXIO, a
// terminal does not wait for a carrier) and never becomes the controlling
// terminal.
constexpr int kOpenFlags = O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

std::string IoErrorText(const char* action, const std::string& fileName, int error) {
  return std::string("I/O error ") + action + " \"" + fileName + "\": " + std::strerror(error) + ".";
}

bool MakeBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags != -1 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != -1;
}

bool SameFile(const struct stat& st, const TReportIdentity& id) {
  return S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_dev) == id.Device &&
         static_cast<std::uint64_t>(st.st_ino) == id.Inode;
}

void CloseQuietly(int fd) {
  if (fd >= 0) ::close(fd);
}

}  // namespace

bool RemoveOwnReport(const std::string& fileName, const TReportIdentity& report) {
  struct stat st {};
  if (!report.Owned || ::lstat(fileName.c_str(), &st) != 0 || !SameFile(st, report)) return false;
  return ::unlink(fileName.c_str()) == 0;
}

TReportFile::TReportFile(std::string fileName, std::chrono::milliseconds lockWait)
    : Name_(std::move(fileName)), LockWait_(lockWait) {}

TReportFile::~TReportFile() { Release(); }

void TReportFile::Release() {
  CloseQuietly(Fd_);
  Fd_ = -1;
}

// Takes the exclusive lock, waiting at most LockWait_ for another run to let
// go of it. A file system that offers no locks is written unlocked.
bool TReportFile::Lock(int fd) {
  LockTimedOut_ = false;
  const auto deadline = std::chrono::steady_clock::now() + LockWait_;
  std::chrono::milliseconds pause{1};
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return errno == ENOLCK || errno == EINVAL || errno == EOPNOTSUPP;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      LockTimedOut_ = true;
      return false;
    }
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::milliseconds{20});
  }
}

void TReportFile::Keep(int fd, bool regular, bool owned, std::uint64_t device, std::uint64_t inode) {
  Release();
  Fd_ = fd;
  Regular_ = regular;
  Identity_ = {owned && regular, device, inode};
}

// Writes all of `text`, resuming after a short write or an interrupted one.
void TReportFile::WriteThrough(int fd, std::string_view text) const {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw TReportIoError(IoErrorText("writing", Name_, n < 0 ? errno : EIO));
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

// A section of a regular file goes through a descriptor of its own that is
// closed afterwards, so that a failure reported at close (a network file
// system's delayed write) belongs to this section; the kept descriptor and
// its lock stay.
void TReportFile::WriteSectionCopy(std::string_view text) const {
  const int fd = ::fcntl(Fd_, F_DUPFD_CLOEXEC, 3);
  if (fd < 0) throw TReportIoError(IoErrorText("writing", Name_, errno));
  try {
    WriteThrough(fd, text);
  } catch (...) {
    ::close(fd);
    throw;
  }
  if (::close(fd) != 0 && errno != EINTR) throw TReportIoError(IoErrorText("closing", Name_, errno));
}

bool TReportFile::WriteFirst(std::string_view text) {
  Release();
  // Not O_TRUNC: the file is emptied only once the lock is held.
  const int fd = ::open(Name_.c_str(), O_WRONLY | O_CREAT | kOpenFlags, 0666);
  if (fd < 0) return false;
  struct stat st {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (!Lock(fd) || !MakeBlocking(fd) || (regular && ::ftruncate(fd, 0) != 0)) {
    ::close(fd);
    return false;
  }
  Keep(fd, regular, true, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino));
  if (Regular_) {
    WriteSectionCopy(text);
  } else {
    WriteThrough(Fd_, text);
  }
  return true;
}

bool TReportFile::Append(std::string_view text) {
  if (Fd_ >= 0 && !Regular_) {
    WriteThrough(Fd_, text);
    return true;
  }
  const int fd = ::open(Name_.c_str(), O_RDWR | O_APPEND | kOpenFlags);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return false;
  }
  if (Fd_ < 0) {
    // No section 1 through this object: the existing file becomes the report.
    const bool regular = S_ISREG(st.st_mode);
    if (!Lock(fd) || !MakeBlocking(fd)) {
      ::close(fd);
      return false;
    }
    Keep(fd, regular, false, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino));
    if (Regular_) {
      WriteSectionCopy(text);
    } else {
      WriteThrough(Fd_, text);
    }
    return true;
  }
  // The name must still lead to the file that section 1 wrote.
  if (!SameFile(st, Identity_) || !MakeBlocking(fd)) {
    ::close(fd);
    return false;
  }
  try {
    WriteThrough(fd, text);
  } catch (...) {
    ::close(fd);
    throw;
  }
  if (::close(fd) != 0 && errno != EINTR) throw TReportIoError(IoErrorText("closing", Name_, errno));
  return true;
}

}  // namespace morvane
