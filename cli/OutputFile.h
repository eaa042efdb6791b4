#pragma once
// Where a subcommand writes its rows or its chart: a file named by --out, or
// the command's standard output. Bytes are gathered in a buffer and written
// in large pieces; every failure is kept with a message for the user.
//
// A file is opened without blocking (a FIFO with no reader is an error, not
// a hang), locked so that two runs never interleave their writes into one
// file, and emptied only once the lock is held.

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace morvane::cli {

class TOutput {
 public:
  virtual ~TOutput() = default;
  // Appends `bytes`; false once a write has failed (later bytes are dropped).
  virtual bool Write(std::string_view bytes) = 0;
  // Writes what is buffered; false when that or an earlier write failed.
  virtual bool Flush() = 0;
  // Flushes and closes; false when anything failed.
  virtual bool Close() = 0;
  // The failure, e.g. "I/O error writing \"rows.csv\": No space left on device."
  virtual const std::string& Error() const = 0;
  // The name shown in messages: the file's, or "standard output".
  virtual const std::string& Name() const = 0;
};

// Opens `path` for writing, created or emptied. On failure returns nullptr
// and sets `error` (e.g. "Cannot open \"x/y.csv\" for writing: No such file or directory.").
std::unique_ptr<TOutput> OpenOutputFile(const std::string& path, std::string& error);

// Writes to `stream` (standard output in the program).
std::unique_ptr<TOutput> StreamOutput(std::ostream& stream);

}  // namespace morvane::cli
