#pragma once
// morvane-cli: the calculation run for scripts and batch studies.
//
//   morvane-cli [--barrel-diameter TEXT] ... [--output NAME]
//               [--decimal-separator C] [--json]
//
// Each TEXT goes through the same run as a text typed into the window's
// field; an option left out takes the field's initial text. The exit status
// tells the outcome: 0 complete, 1 input rejected, 2 "File can not open!",
// 3 floating-point fault, 4 input-output error, 64 unusable command line.

#include <iosfwd>
#include <string>
#include <vector>

namespace morvane::cli {

enum ExitCode : int {
  kExitComplete = 0,
  kExitInputRejected = 1,
  kExitFileNotOpened = 2,
  kExitFloatFault = 3,
  kExitIoError = 4,
  kExitUsage = 64,
};

// Runs the command line with `args` (without the program name), writing to
// `out` and `err`; returns the exit status.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace morvane::cli
