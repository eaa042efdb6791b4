#pragma once
// Where a subcommand writes its rows or its chart: a file named by --out, or
// the command's standard output. Bytes are handed over in whole units (a
// row, a chart) and written in large pieces; every failure is kept with a
// message for the user.
//
// A regular file (or a name that does not exist yet) is replaced whole: the
// units go to a temporary file beside it, which is synced and renamed over
// it by Close(). A failure, or Abandon(), removes the temporary and leaves
// the old file as it was; two runs writing the same name never mix their
// bytes, the last to finish wins. A pipe, a FIFO, a terminal or another
// device is written as a stream, never opened in a way that blocks (a FIFO
// with no reader is an error, not a hang), in pieces that end at a unit's
// end and that a pipe takes whole, so that a reader sees only whole rows
// even when Ctrl+C or SIGTERM stops the writer while the pipe is full.

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

namespace morvane::cli {

class TOutput {
 public:
  virtual ~TOutput() = default;
  // Appends one unit; false once a write has failed or was stopped (later
  // units are dropped).
  virtual bool Write(std::string_view unit) = 0;
  // Writes what is buffered; false when that or an earlier write failed.
  virtual bool Flush() = 0;
  // Flushes and closes; a file is put in place. False when anything failed,
  // and then a file's old contents stay.
  virtual bool Close() = 0;
  // Gives up: a file's temporary is removed and the old file stays; a stream
  // keeps what it was sent.
  virtual void Abandon() = 0;
  // Whether a write ended because a stop signal interrupted it.
  virtual bool Stopped() const = 0;
  // The failure, e.g. "I/O error writing \"rows.csv\": No space left on device."
  virtual const std::string& Error() const = 0;
  // The name shown in messages: the file's, or "standard output".
  virtual const std::string& Name() const = 0;
};

struct TOpenFailure {
  std::string Message;  // "Cannot open \"x/y.csv\" for writing: No such file or directory."
  int Status = 0;       // the exit status: file not opened, or an input-output error
};

// Opens `path` for writing. On failure returns nullptr and fills `failure`.
// A name that leads to this process's closed standard output (/dev/stdout
// with standard output closed) is an input-output error, as writing to
// standard output itself would be.
std::unique_ptr<TOutput> OpenOutputFile(const std::string& path, TOpenFailure& failure);

// Writes to `stream`; when that is std::cout, straight to its descriptor as
// a stream (see above).
std::unique_ptr<TOutput> StreamOutput(std::ostream& stream);

// Where a study's rows go: the file `name` names, or `out` when `name` is
// empty. When the file cannot be opened, writes why to `err`, sets `status`
// (file not opened, or an input-output error) and returns nullptr.
std::unique_ptr<TOutput> OpenStudyOutput(const std::string& name, std::ostream& out, std::ostream& err, int& status);

// Called by main() when it found standard output closed at start.
void NoteStandardOutputClosed();

}  // namespace morvane::cli
