#include "design/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>

namespace morvane::design {
namespace {

std::string QuotedPath(const std::string& path) { return "\"" + path + "\""; }

// The links' own limit (Linux's, for a path's last part).
constexpr int kMaxLinks = 40;

// Replaces `path` by what it names while it is a link, a dangling one too:
// a relative link's target is taken in the link's folder. Returns 0, or the
// errno value of a link that cannot be read or of a loop (ELOOP); a path
// that cannot be looked at is left for the caller's own look to report.
int FollowLinks(std::filesystem::path& path) {
  for (int links = 0;; ++links) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return 0;
    if (!S_ISLNK(info.st_mode)) return 0;
    if (links == kMaxLinks) return ELOOP;
    std::error_code ec;
    const std::filesystem::path target = std::filesystem::read_symlink(path, ec);
    if (ec) return ec.value();
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
}

}  // namespace

unsigned NewFileMode() {
  std::ifstream status("/proc/self/status");
  std::string line;
  // The mask is read as octal text: 0022 gives 0666 & ~0022 = 0644, the same as the fallback.
  while (std::getline(status, line))
    if (line.rfind("Umask:", 0) == 0) return 0666U & ~static_cast<unsigned>(std::stoul(line.substr(6), nullptr, 8));
  return 0644;
}

TAtomicFile::~TAtomicFile() { Discard(); }

void TAtomicFile::Discard() {
  if (Fd_ >= 0) ::close(Fd_);
  Fd_ = -1;
  if (!Temporary_.empty()) ::unlink(Temporary_.c_str());
  Temporary_.clear();
}

// Takes the error by value because close and unlink in Discard may change errno.
bool TAtomicFile::Fail(std::string step, int error) {
  Failed_ = true;
  Step_ = std::move(step);
  Error_ = error;
  Discard();
  return false;
}

bool TAtomicFile::Open(const std::filesystem::path& path) {
  Discard();
  Failed_ = false;
  Target_ = path;
  if (const int error = FollowLinks(Target_); error != 0) return Fail("cannot follow the link", error);
  struct stat info {};
  if (::stat(Target_.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode)) return Fail("it exists and is not a regular file", 0);
    Mode_ = info.st_mode & 07777;
  } else if (const int error = errno; error == ENOENT) {
    Mode_ = NewFileMode();
  } else {
    return Fail("cannot look at it", error);
  }
  Directory_ = Target_.parent_path();
  if (Directory_.empty()) Directory_ = ".";
  std::string pattern = (Directory_ / ("." + Target_.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return Fail("cannot create a temporary file in " + QuotedPath(Directory_.string()), errno);
  Fd_ = fd;
  Temporary_ = std::move(pattern);
  return true;
}

bool TAtomicFile::Write(std::string_view bytes) {
  if (Fd_ < 0) return false;
  while (!bytes.empty()) {
    const ssize_t n = ::write(Fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 bytes sets no errno, so EIO stands for it; retrying might never end.
    if (n <= 0) return Fail("cannot write " + QuotedPath(Temporary_), n < 0 ? errno : EIO);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool TAtomicFile::Commit() {
  if (Fd_ < 0) return false;
  if (::fchmod(Fd_, static_cast<mode_t>(Mode_)) != 0)
    return Fail("cannot set the permissions of " + QuotedPath(Temporary_), errno);
  if (::fsync(Fd_) != 0) return Fail("cannot write " + QuotedPath(Temporary_) + " to the disk", errno);
  // Fd_ is cleared before the close so that Discard, reached through Fail, does not close the same
  // number twice.
  const int fd = Fd_;
  Fd_ = -1;
  if (::close(fd) != 0) return Fail("cannot write " + QuotedPath(Temporary_), errno);
  if (std::rename(Temporary_.c_str(), Target_.c_str()) != 0)
    return Fail("cannot replace it with " + QuotedPath(Temporary_), errno);
  Temporary_.clear();
  // Make the rename itself last; the file is already in place if this fails.
  if (const int dirFd = ::open(Directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

}  // namespace morvane::design
