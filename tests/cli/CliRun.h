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

// The arguments `head` followed by `tail`.
inline std::vector<std::string> Args(std::vector<std::string> head, const std::vector<std::string>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

}  // namespace morvane::test
