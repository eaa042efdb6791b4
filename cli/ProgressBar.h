#pragma once
// A progress bar for long sweeps on standard error, drawn over itself with
// carriage returns: the share done, rows done of all, the rate and the time
// left. Redrawn at most ten times a second; Finish() clears the line.
//
//   [##########..........]  50%  5000/10000 rows  1234 rows/s  0:04 left

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <string>

namespace morvane::cli {

class TProgressBar {
 public:
  explicit TProgressBar(std::ostream& err);
  void Update(std::uint64_t done, std::uint64_t total);
  void Finish();

  // The bar's text for `done` of `total` rows after `seconds`; pure, for the tests.
  static std::string Line(std::uint64_t done, std::uint64_t total, double seconds);

 private:
  using TClock = std::chrono::steady_clock;
  std::ostream& Err_;
  TClock::time_point Start_;
  TClock::time_point LastDrawn_;
  std::size_t Width_ = 0;
  bool Drawn_ = false;
};

// Whether `err` is the process's standard error and that is a terminal.
bool IsTerminal(const std::ostream& err);

}  // namespace morvane::cli
