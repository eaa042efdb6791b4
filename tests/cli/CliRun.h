#pragma once
// Drives the command line in-process for the tests.

#include <sstream>
#include <string>
#include <vector>

#include "cli/CliApp.h"

namespace morvane::test {

struct TCliRun {
  int Status;
  std::string Out;
  std::string Err;
};

inline TCliRun RunArgs(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = cli::RunCli(args, out, err);
  return {status, out.str(), err.str()};
}

}  // namespace morvane::test
