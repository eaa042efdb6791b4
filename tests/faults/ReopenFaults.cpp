/*
 * Two countdowns, armed by the tests and kept in globals, are stepped down by each open that reads
 * and writes without O_CREAT. On such an open the action runs before the failure is decided; other
 * opens go straight to the real call.
 */
#include "tests/faults/ReopenFaults.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdarg>
#include <utility>

extern "C" int __real_open(const char* path, int flags, ...);  // NOLINT(bugprone-reserved-identifier)

namespace {
int gReopensUntilFailure = 0;
int gReopensUntilAction = 0;
std::function<void()> gAction;
}  // namespace

namespace morvane::test {
void FailReopen(int n) { gReopensUntilFailure = n; }
void BeforeReopen(int n, std::function<void()> action) {
  gReopensUntilAction = n;
  gAction = std::move(action);
}
}  // namespace morvane::test

// A reopen of the report for section 2 or 3 opens for reading and writing
// without creating; section 1 creates.
extern "C" int __wrap_open(const char* path, int flags, ...) {  // NOLINT(bugprone-reserved-identifier)
  mode_t mode = 0;
  // The mode argument is passed only with O_CREAT; reading it otherwise is undefined.
  if ((flags & O_CREAT) != 0) {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, unsigned int));
    va_end(args);
  }
  const bool reopen = (flags & O_CREAT) == 0 && (flags & O_ACCMODE) == O_RDWR;
  // A zero countdown never steps, and gAction is emptied before the call.
  if (reopen && gReopensUntilAction > 0 && --gReopensUntilAction == 0) std::exchange(gAction, nullptr)();
  if (reopen && gReopensUntilFailure > 0 && --gReopensUntilFailure == 0) {
    errno = EACCES;
    return -1;
  }
  return __real_open(path, flags, mode);
}
