#include "cli/OutputFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ostream>

namespace morvane::cli {
namespace {

constexpr std::size_t kBufferSize = 1 << 16;

std::string IoMessage(const std::string& name, int error) {
  return "I/O error writing \"" + name + "\": " + std::strerror(error) + ".";
}

class TFileOutput final : public TOutput {
 public:
  TFileOutput(int fd, std::string name) : Fd_(fd), Name_(std::move(name)) { Buffer_.reserve(kBufferSize); }
  ~TFileOutput() override {
    if (Fd_ >= 0) ::close(Fd_);
  }
  TFileOutput(const TFileOutput&) = delete;
  TFileOutput& operator=(const TFileOutput&) = delete;

  bool Write(std::string_view bytes) override {
    if (!Error_.empty()) return false;
    Buffer_.append(bytes);
    return Buffer_.size() < kBufferSize || Flush();
  }

  bool Flush() override {
    if (!Error_.empty()) return false;
    std::size_t done = 0;
    while (done < Buffer_.size()) {
      const ssize_t n = ::write(Fd_, Buffer_.data() + done, Buffer_.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        Error_ = IoMessage(Name_, errno);
        return false;
      }
      done += static_cast<std::size_t>(n);
    }
    Buffer_.clear();
    return true;
  }

  bool Close() override {
    bool ok = Flush();
    if (Fd_ >= 0) {
      if (::close(Fd_) != 0 && ok) {
        Error_ = IoMessage(Name_, errno);
        ok = false;
      }
      Fd_ = -1;
    }
    return ok;
  }

  const std::string& Error() const override { return Error_; }
  const std::string& Name() const override { return Name_; }

 private:
  int Fd_;
  std::string Name_;
  std::string Buffer_;
  std::string Error_;
};

class TStreamOutput final : public TOutput {
 public:
  explicit TStreamOutput(std::ostream& stream) : Stream_(stream) {}

  bool Write(std::string_view bytes) override {
    if (!Error_.empty()) return false;
    Stream_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return Check();
  }
  bool Flush() override {
    if (!Error_.empty()) return false;
    Stream_.flush();
    return Check();
  }
  bool Close() override { return Flush(); }
  const std::string& Error() const override { return Error_; }
  const std::string& Name() const override { return Name_; }

 private:
  bool Check() {
    if (Stream_) return true;
    const int error = errno != 0 ? errno : EIO;
    Error_ = IoMessage(Name_, error);
    return false;
  }

  std::ostream& Stream_;
  std::string Name_ = "standard output";
  std::string Error_;
};

}  // namespace

std::unique_ptr<TOutput> OpenOutputFile(const std::string& path, std::string& error) {
  const auto fail = [&](int code) {
    error = "Cannot open \"" + path + "\" for writing: " + std::strerror(code) + ".";
    return nullptr;
  };
  // Not O_TRUNC: a file another run is writing must not be emptied under it.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return fail(errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int code = errno;
    ::close(fd);
    return fail(code);
  }
  if (S_ISREG(st.st_mode)) {
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int code = errno;
      ::close(fd);
      if (code == EWOULDBLOCK) {
        error = "Cannot write \"" + path + "\": another run is writing it.";
        return nullptr;
      }
      return fail(code);
    }
    if (::ftruncate(fd, 0) != 0) {
      const int code = errno;
      ::close(fd);
      return fail(code);
    }
  }
  // Back to blocking writes: a pipe that fills up waits for its reader.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int code = errno;
    ::close(fd);
    return fail(code);
  }
  return std::make_unique<TFileOutput>(fd, path);
}

std::unique_ptr<TOutput> StreamOutput(std::ostream& stream) { return std::make_unique<TStreamOutput>(stream); }

}  // namespace morvane::cli
