/*
 * Decides how bytes reach a path or a stream, and does the writing. OpenOutputFile looks at what
 * the path leads to: a regular or new file is built in a temporary that Close commits, while
 * pipes, devices and the process's own output files are written through a descriptor. StreamOutput
 * uses the descriptor for std::cout and the stream itself otherwise. Each writer keeps its first
 * error, and from then on refuses Write and Flush. Callers must end with Close, because
 * destructors do not send what is still buffered.
 */
#include "cli/OutputFile.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "cli/CliApp.h"
#include "cli/StopSignals.h"
#include "design/AtomicFile.h"

namespace morvane::cli {
namespace {

// A file's buffer; a stream's pieces are at most PIPE_BUF bytes, which a
// pipe takes whole or not at all.
constexpr std::size_t kFileBuffer = 1 << 16;
constexpr std::size_t kStreamPiece = PIPE_BUF;

// Shared by the whole process and never reset, so it must be set before a path that may lead to
// standard output is opened.
bool gStandardOutputClosed = false;

std::string IoMessage(const std::string& name, int error) {
  return "I/O error writing \"" + name + "\": " + std::strerror(error) + ".";
}

// A regular file, replaced whole through a temporary file beside it.
class TReplacedFile final : public TOutput {
 public:
  explicit TReplacedFile(std::string name) : Name_(std::move(name)) { Buffer_.reserve(kFileBuffer); }

  // The temporary is opened here, not in the constructor, so that a failure can be reported. The
  // system's reason is added only when there is an error number.
  bool Open(TOpenFailure& failure) {
    if (File_.Open(Name_)) return true;
    failure.Message = "Cannot open \"" + Name_ + "\" for writing: " + File_.FailedStep() +
                      (File_.Error() != 0 ? std::string(": ") + std::strerror(File_.Error()) : std::string()) + ".";
    failure.Status = kExitFileNotOpened;
    return false;
  }

  // True may mean only that the unit is buffered; a full disk can show up in a later Write, Flush
  // or Close. The buffer is sent once it reaches 65536 bytes.
  bool Write(std::string_view unit) override {
    if (!Error_.empty()) return false;
    Buffer_.append(unit);
    return Buffer_.size() < kFileBuffer || Flush();
  }

  bool Flush() override {
    if (!Error_.empty()) return false;
    if (!File_.Write(Buffer_)) return Failed();
    Buffer_.clear();
    return true;
  }

  // Commit is reached only after the last bytes were written, so a failed flush never puts a
  // partial file in place.
  bool Close() override {
    if (!Flush()) return false;
    return File_.Commit() || Failed();
  }

  void Abandon() override {
    Buffer_.clear();
    File_.Discard();
  }

  bool Stopped() const override { return false; }
  const std::string& Error() const override { return Error_; }
  const std::string& Name() const override { return Name_; }

 private:
  // Takes the error number before discarding the temporary, with EIO standing in when there is
  // none. It returns false so that callers can pass its result straight on.
  bool Failed() {
    Error_ = IoMessage(Name_, File_.Error() != 0 ? File_.Error() : EIO);
    Buffer_.clear();
    File_.Discard();
    return false;
  }

  std::string Name_;
  design::TAtomicFile File_;
  std::string Buffer_;
  std::string Error_;
};

// A pipe, FIFO, terminal or device (or standard output's descriptor),
// written in pieces that end at a unit's end.
class TStreamDescriptor final : public TOutput {
 public:
  // `owned` is false for standard output, whose descriptor then stays open after Close and after
  // destruction.
  TStreamDescriptor(int fd, bool owned, std::string name) : Fd_(fd), Owned_(owned), Name_(std::move(name)) {
    Buffer_.reserve(kStreamPiece);
  }
  ~TStreamDescriptor() override {
    if (Owned_ && Fd_ >= 0) ::close(Fd_);
  }
  TStreamDescriptor(const TStreamDescriptor&) = delete;
  TStreamDescriptor& operator=(const TStreamDescriptor&) = delete;

  bool Write(std::string_view unit) override {
    if (!Error_.empty()) return false;
    // Sends the buffer first if the new unit would take it past one piece, so units are not split
    // between pieces. With a piece of 4096 bytes, 4000 buffered and 200 new, the 4000 go out and
    // the 200 start the next piece.
    if (Buffer_.size() + unit.size() > kStreamPiece && !Flush()) return false;
    // A unit this large skips the buffer, which is empty by now, so the order of units is kept.
    if (unit.size() >= kStreamPiece) return Send(unit);
    Buffer_.append(unit);
    return true;
  }

  bool Flush() override {
    if (!Error_.empty()) return false;
    const bool ok = Send(Buffer_);
    Buffer_.clear();
    return ok;
  }

  bool Close() override {
    bool ok = Flush();
    if (Owned_ && Fd_ >= 0) {
      // A failed close is reported only if nothing failed before it, which keeps the first error's
      // message.
      if (::close(Fd_) != 0 && ok && errno != EINTR) {
        Error_ = IoMessage(Name_, errno);
        ok = false;
      }
      // Marks the descriptor as closed, so that the destructor does not close a number the system
      // may have handed out again.
      Fd_ = -1;
    }
    return ok;
  }

  void Abandon() override { Buffer_.clear(); }
  bool Stopped() const override { return Stopped_; }
  const std::string& Error() const override { return Error_; }
  const std::string& Name() const override { return Name_; }

 private:
  // Writes `bytes` through; a stop signal that interrupts a write ends it.
  bool Send(std::string_view bytes) {
    // The stop request is checked before every write, so a signal that breaks off a blocked write
    // comes back through EINTR and ends here. After a short write only the rest is sent: 1000 of
    // 4096 bytes taken leaves 3096. A write that returns 0 counts as an error, or the loop could
    // run forever.
    while (!bytes.empty()) {
      if (StopRequested()) return Stop();
      const ssize_t n = ::write(Fd_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        Error_ = IoMessage(Name_, n < 0 ? errno : EIO);
        return false;
      }
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  // Fills in the error as well, so later units are refused just as after a failed write.
  bool Stop() {
    Stopped_ = true;
    Error_ = "Stopped while writing \"" + Name_ + "\".";
    return false;
  }

  int Fd_;
  bool Owned_;
  std::string Name_;
  std::string Buffer_;
  std::string Error_;
  bool Stopped_ = false;
};

// Serves streams other than std::cout. It keeps no buffer of its own, so Abandon has nothing to
// drop.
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
  void Abandon() override {}
  bool Stopped() const override { return false; }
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

// Inode numbers repeat from one device to another, so both must agree.
bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether `st` is the file behind standard output or standard error: a
// report of the rows into the very file the shell redirected them to.
bool IsStandardDescriptorFile(const struct stat& st) {
  for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
    struct stat standard {};
    // A descriptor that cannot be examined, for instance a closed one, counts as no match.
    if (::fstat(fd, &standard) == 0 && SameFile(st, standard)) return true;
  }
  return false;
}

}  // namespace

void NoteStandardOutputClosed() { gStandardOutputClosed = true; }

std::unique_ptr<TOutput> OpenOutputFile(const std::string& path, TOpenFailure& failure) {
  const auto fail = [&](int code) {
    failure.Message = "Cannot open \"" + path + "\" for writing: " + std::strerror(code) + ".";
    failure.Status = kExitFileNotOpened;
    return nullptr;
  };
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  // Only ENOENT means a new file; any other failure, such as a directory that may not be searched,
  // is reported at once.
  if (!exists && errno != ENOENT) return fail(errno);
  if (exists && gStandardOutputClosed) {
    struct stat standard {};
    if (::fstat(STDOUT_FILENO, &standard) == 0 && SameFile(st, standard)) {
      failure.Message = "morvane-cli: cannot write to standard output: " + std::string(std::strerror(EBADF));
      failure.Status = kExitIoError;
      return nullptr;
    }
  }
  // Standard output's own file must not be replaced by renaming: the name would then lead to the
  // new file while the shell's descriptor still wrote to the old one.
  if (!exists || (S_ISREG(st.st_mode) && !IsStandardDescriptorFile(st))) {
    auto file = std::make_unique<TReplacedFile>(path);
    if (!file->Open(failure)) return nullptr;
    return file;
  }
  // Never blocks in open (a FIFO without a reader fails with ENXIO) and never
  // becomes the controlling terminal. A regular file here is standard
  // output's or standard error's own: appended to, as the shell set it up.
  const int flags = O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (S_ISREG(st.st_mode) ? O_APPEND : 0);
  const int fd = ::open(path.c_str(), flags);
  if (fd < 0) return fail(errno);
  // Back to blocking writes: a pipe that fills up waits for its reader.
  const int current = ::fcntl(fd, F_GETFL);
  if (current < 0 || ::fcntl(fd, F_SETFL, current & ~O_NONBLOCK) != 0) {
    // Saved first, because close may change errno.
    const int code = errno;
    ::close(fd);
    return fail(code);
  }
  return std::make_unique<TStreamDescriptor>(fd, true, path);
}

// `status` is written only on failure, so the caller's value stands when the output opens.
std::unique_ptr<TOutput> OpenStudyOutput(const std::string& name, std::ostream& out, std::ostream& err, int& status) {
  if (name.empty()) return StreamOutput(out);
  TOpenFailure failure;
  std::unique_ptr<TOutput> output = OpenOutputFile(name, failure);
  if (!output) {
    err << failure.Message << '\n';
    status = failure.Status;
  }
  return output;
}

std::unique_ptr<TOutput> StreamOutput(std::ostream& stream) {
  if (&stream == &std::cout) {
    // Text already waiting in std::cout must go out first, or the bytes written straight to the
    // descriptor would overtake it.
    std::cout.flush();
    return std::make_unique<TStreamDescriptor>(STDOUT_FILENO, false, "standard output");
  }
  return std::make_unique<TStreamOutput>(stream);
}

}  // namespace morvane::cli
