/*
 * Keeps one armed failure in file-wide state: FailNextSaveCall sets it, and each wrapper asks
 * Fails before forwarding to the real function. A wrapper that fails returns -1 without making the
 * real call, so nothing is written, synced or renamed.
 */
#include "tests/design/SaveFaults.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

extern "C" ssize_t __real_write(int fd, const void* buffer, size_t count);
extern "C" int __real_fsync(int fd);
extern "C" int __real_rename(const char* from, const char* to);

namespace {
bool gArmed = false;
morvane::test::TSaveCall gCall = morvane::test::TSaveCall::Write;
int gError = 0;

bool Fails(morvane::test::TSaveCall call) {
  if (!gArmed || gCall != call) return false;
  // Disarms on the first match, so a retry goes through; calls of another kind leave it armed.
  gArmed = false;
  errno = gError;
  return true;
}
}  // namespace

namespace morvane::test {
void FailNextSaveCall(TSaveCall call, int error) {
  gArmed = true;
  gCall = call;
  gError = error;
}
}  // namespace morvane::test

extern "C" ssize_t __wrap_write(int fd, const void* buffer, size_t count) {
  if (Fails(morvane::test::TSaveCall::Write)) return -1;
  return __real_write(fd, buffer, count);
}

extern "C" int __wrap_fsync(int fd) {
  if (Fails(morvane::test::TSaveCall::Fsync)) return -1;
  return __real_fsync(fd);
}

extern "C" int __wrap_rename(const char* from, const char* to) {
  if (Fails(morvane::test::TSaveCall::Rename)) return -1;
  return __real_rename(from, to);
}
