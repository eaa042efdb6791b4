#pragma once
// What Ctrl+C (SIGINT) and SIGTERM do to a study subcommand: they ask it to
// stop, and it stops at the next point where what it wrote is whole (a row
// boundary of a sweep, a chart not yet replaced, a renderer stopped and
// waited for), then exits with the signal's conventional status (130, 143).
//
// The handlers are installed without SA_RESTART, so a write blocked on a
// pipe whose reader stalls returns EINTR and the writer sees the request. A
// signal taken by another thread (a sweep's worker) is passed on to the
// thread that installed the scope, which is the one that writes.

#include <atomic>
#include <iosfwd>
#include <string_view>

namespace morvane::cli {

class TStopSignals {
 public:
  // Installs the handlers for SIGINT and SIGTERM; the previous ones come back
  // when the scope ends. Scopes do not nest.
  TStopSignals();
  ~TStopSignals();
  TStopSignals(const TStopSignals&) = delete;
  TStopSignals& operator=(const TStopSignals&) = delete;
};

// Whether a stop was asked for, and by which signal (0: none).
bool StopRequested();
int StopSignal();
// The flag itself, for code that polls an std::atomic<bool> (a sweep's Cancel).
const std::atomic<bool>& StopFlag();
// 128 + the signal: 130 for SIGINT, 143 for SIGTERM; 0 when none came.
int StopStatus();

// How a study ends that a stop signal cut short before it had anything to
// write (a profile's march, a seek, a fit): "Interrupted: <what>." on `err`,
// and the signal's status (130 when none is known).
int Interrupted(std::ostream& err, std::string_view what);

}  // namespace morvane::cli
