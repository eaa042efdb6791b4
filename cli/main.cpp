#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <iostream>

#include "cli/CliApp.h"

namespace {

// A closed standard descriptor would be the number the report's file gets
// next, and messages or the summary would then land in the report. Each
// closed one is taken by /dev/null opened for reading only: standard output
// and standard error stay unwritable, so a write to a closed standard output
// still fails and is reported.
void OccupyClosedStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1) continue;
    const int opened = ::open("/dev/null", O_RDONLY);
    if (opened != fd && opened >= 0) ::close(opened);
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
