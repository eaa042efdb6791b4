#pragma once
// The report's file for the length of one run.
//
// Section 1 opens the name for writing, creating it when it does not exist,
// and takes an exclusive advisory lock (flock) on what it opened; only then
// is a regular file emptied, so that two runs never empty each other's
// report. The lock is held until Release (or destruction): from the first
// open to the last close, another run of the command line or the window
// waits for it, so the sections of two runs never interleave and the run
// that finishes last leaves its whole report. A lock that stays taken longer
// than the wait given is an open failure, like a file that cannot be opened.
//
// A regular file is opened again by name for sections 2 and 3 (read and
// write, appending, never creating), and only the very file section 1
// emptied is written: a report removed or replaced between sections is an
// open failure. Anything else (a pipe, a FIFO, a terminal, a character
// device) cannot be reopened or positioned: its descriptor from section 1 is
// kept and the three sections are written through it in order.
//
// Opening never blocks: a FIFO without a reader fails at once (ENXIO), and
// the descriptor is made blocking only for the writes.

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "model/Fault.h"

namespace morvane {

// An input-output error after the report was opened (a write or a close
// failed); the text names the action, the file and the cause.
// A fault of kind Io (model/Fault.h).
class TReportIoError : public TFault {
 public:
  explicit TReportIoError(const std::string& message) : TFault(TKind::Io, message) {}
};

// Which file a run wrote: Owned when it is a regular file that the run
// created or emptied itself, with its device and inode.
struct TReportIdentity {
  bool Owned = false;
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
};

// Removes `fileName` only when the name itself (not following a symbolic
// link) is the regular file `report` describes; any other file, link, FIFO
// or device under that name is left alone. Returns whether it removed it.
bool RemoveOwnReport(const std::string& fileName, const TReportIdentity& report);

// How long a run waits for another run's lock on the same report.
inline constexpr std::chrono::milliseconds kReportLockWait{10000};

class TReportFile {
 public:
  explicit TReportFile(std::string fileName, std::chrono::milliseconds lockWait = kReportLockWait);
  ~TReportFile();
  TReportFile(const TReportFile&) = delete;
  TReportFile& operator=(const TReportFile&) = delete;

  const std::string& Name() const { return Name_; }
  const TReportIdentity& Identity() const { return Identity_; }
  std::chrono::milliseconds LockWait() const { return LockWait_; }
  // Whether the last open failed because another holder kept the lock.
  bool LockTimedOut() const { return LockTimedOut_; }

  // Section 1: creates or empties the report and writes `text`. Returns
  // false, having written nothing, when the report cannot be opened (or its
  // lock not taken in time); throws TReportIoError when a write or the
  // section's close fails.
  bool WriteFirst(std::string_view text);
  // Sections 2 and 3: appends `text` to the report section 1 wrote (or, with
  // no section 1 through this object, to the existing file of that name);
  // never creates it. Failures as for WriteFirst.
  bool Append(std::string_view text);

  // Closes the kept descriptor, releasing the lock.
  void Release();

 private:
  bool Lock(int fd);
  void Keep(int fd, bool regular, bool owned, std::uint64_t device, std::uint64_t inode);
  void WriteThrough(int fd, std::string_view text) const;
  void WriteSectionCopy(std::string_view text) const;

  std::string Name_;
  std::chrono::milliseconds LockWait_;
  int Fd_ = -1;  // holds the lock; the stream itself for a target that is not a regular file
  bool Regular_ = false;
  bool LockTimedOut_ = false;
  TReportIdentity Identity_;
};

}  // namespace morvane
