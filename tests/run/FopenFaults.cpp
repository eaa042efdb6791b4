/*
 * Makes a chosen "r+b" open fail with EACCES: FailReopen sets a countdown, __wrap_fopen lowers it
 * on such opens, and calls not made to fail go to __real_fopen.
 */
#include "tests/run/FopenFaults.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

extern "C" std::FILE* __real_fopen(const char* path, const char* mode);

namespace {
int gReopensUntilFailure = 0;
}

namespace morvane::test {
void FailReopen(int n) { gReopensUntilFailure = n; }
}  // namespace morvane::test

extern "C" std::FILE* __wrap_fopen(const char* path, const char* mode) {
  // With 2 set, the first "r+b" open passes and the second fails; the count is then 0, so later
  // ones pass again.
  if (gReopensUntilFailure > 0 && std::strcmp(mode, "r+b") == 0 && --gReopensUntilFailure == 0) {
    errno = EACCES;
    return nullptr;
  }
  return __real_fopen(path, mode);
}
