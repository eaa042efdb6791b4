#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <string>

#include "cli/CliApp.h"
#include "cli/OutputFile.h"

namespace {

// A closed standard descriptor would be the number the report's file gets
// next, and messages or the summary would then land in the report. Each
// closed one is taken by /dev/null opened for reading only: standard output
// and standard error stay unwritable, so a write to a closed standard output
// still fails and is reported.
//
// A closed standard output gets a file of its own (an empty anonymous file,
// read-only), so that a name leading to it (--out=/dev/stdout) can be told
// from any other and refused as the closed standard output it is.
int OpenStandIn(int fd) {
  if (fd == STDOUT_FILENO) {
    const int anonymous = ::memfd_create("morvane-closed-stdout", MFD_CLOEXEC);
    if (anonymous >= 0) {
      const std::string self = "/proc/self/fd/" + std::to_string(anonymous);
      const int readOnly = ::open(self.c_str(), O_RDONLY);
      ::close(anonymous);
      if (readOnly >= 0) return readOnly;
    }
  }
  return ::open("/dev/null", O_RDONLY);
}

void OccupyClosedStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1) continue;
    const int opened = OpenStandIn(fd);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
    if (fd == STDOUT_FILENO) morvane::cli::NoteStandardOutputClosed();
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Past a file-size limit a write fails with EFBIG and the run reports an
  // input-output error, instead of the signal ending the program mid-report.
  std::signal(SIGXFSZ, SIG_IGN);
  OccupyClosedStandardDescriptors();
  std::vector<std::string> args(argv + 1, argv + argc);
  return morvane::cli::RunCli(args, std::cout, std::cerr);
}
