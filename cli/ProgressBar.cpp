/*
 * Draws one line of progress over itself on a stream. Update limits how often that happens, takes
 * the text from Line and remembers the widest line so far, which it and Finish use to blank out
 * leftovers. Times come from a steady clock started in the constructor, so the rate is the average
 * since the bar was made.
 */
#include "cli/ProgressBar.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <iostream>

namespace morvane::cli {
namespace {

constexpr int kBarCells = 20;

// Rounds to whole seconds and shows hours only when needed: 65 gives 1:05 and 3725 gives 1:02:05.
std::string Duration(double seconds) {
  const auto total = static_cast<long long>(std::llround(seconds));
  char text[32];
  if (total >= 3600)
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
  else
    std::snprintf(text, sizeof text, "%lld:%02lld", total / 60, total % 60);
  return text;
}

}  // namespace

TProgressBar::TProgressBar(std::ostream& err) : Err_(err), Start_(TClock::now()), LastDrawn_(Start_) {}

std::string TProgressBar::Line(std::uint64_t done, std::uint64_t total, double seconds) {
  // No rows at all counts as finished, which avoids dividing by zero. `done` must not exceed
  // `total`, since the empty cells and the rows left are differences turned unsigned.
  const double share = total == 0 ? 1.0 : static_cast<double>(done) / static_cast<double>(total);
  // Cells and percent are cut, not rounded, so a full bar appears only when all rows are done: 199
  // of 200 shows 19 cells and 99%.
  const int filled = static_cast<int>(share * kBarCells);
  std::string line = "[" + std::string(static_cast<std::size_t>(filled), '#') +
                     std::string(static_cast<std::size_t>(kBarCells - filled), '.') + "]";
  char text[160];
  std::snprintf(text, sizeof text, " %3d%%  %llu/%llu rows", static_cast<int>(share * 100),
                static_cast<unsigned long long>(done), static_cast<unsigned long long>(total));
  line += text;
  // Rate and time left need at least one row and some elapsed time; before that they would divide
  // by zero. With 5000 of 10000 rows after 4 s, the rate is 1250 rows/s and 0:04 is left.
  if (seconds > 0 && done > 0) {
    const double rate = static_cast<double>(done) / seconds;
    std::snprintf(text, sizeof text, "  %.0f rows/s  %s left", rate,
                  Duration(static_cast<double>(total - done) / rate).c_str());
    line += text;
  }
  return line;
}

void TProgressBar::Update(std::uint64_t done, std::uint64_t total) {
  const TClock::time_point now = TClock::now();
  // The first call and the one that completes the rows are drawn regardless of the 100 ms limit,
  // so the bar does not stop short of 100%.
  if (Drawn_ && now - LastDrawn_ < std::chrono::milliseconds(100) && done != total) return;
  LastDrawn_ = now;
  const std::string line = Line(done, total, std::chrono::duration<double>(now - Start_).count());
  Err_ << '\r' << line;
  // A carriage return erases nothing, so a shorter line is filled with blanks up to the widest one
  // drawn.
  if (line.size() < Width_) Err_ << std::string(Width_ - line.size(), ' ');
  Err_ << std::flush;
  Width_ = std::max(Width_, line.size());
  Drawn_ = true;
}

void TProgressBar::Finish() {
  if (!Drawn_) return;
  Err_ << '\r' << std::string(Width_, ' ') << '\r' << std::flush;
  Drawn_ = false;
}

bool IsTerminal(const std::ostream& err) { return &err == &std::cerr && ::isatty(STDERR_FILENO) == 1; }

}  // namespace morvane::cli
