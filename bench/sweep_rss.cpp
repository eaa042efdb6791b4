// A sweep of 10^7 rows (or the count given) formatted as CSV to /dev/null on
// every core, then the process's maximum resident set: the sweep must run in
// memory that does not grow with the row count.
//
//   morvane-sweep-rss [ROWS]   prints "rows: N" and "max RSS: K KiB"
#include <sys/resource.h>

#include <charconv>
#include <cstdio>
#include <string>

#include "study/Sweep.h"

int main(int argc, char** argv) {
  using namespace morvane::study;
  std::uint64_t rows = 10'000'000;
  if (argc > 1) {
    const std::string_view text = argv[1];
    if (std::from_chars(text.data(), text.data() + text.size(), rows).ec != std::errc() || rows < 1000) {
      std::fprintf(stderr, "usage: morvane-sweep-rss [ROWS >= 1000]\n");
      return 64;
    }
  }
  // 1000 speeds times rows/1000 pressures.
  const std::vector<TRange> ranges = {ParseRange("screw-speed=1:100:1000"),
                                      ParseRange("pressure-difference=0:500:" + std::to_string(rows / 1000))};
  std::FILE* out = std::fopen("/dev/null", "wb");
  if (out == nullptr) {
    std::perror("/dev/null");
    return 1;
  }
  const TStudyDesign base;
  const std::string header = CsvHeader(base, ranges);
  std::fwrite(header.data(), 1, header.size(), out);
  const std::uint64_t handed = RunSweep(base, ranges, [&](const TSweepRow& row) {
    const std::string line = CsvRow(row, ranges);
    std::fwrite(line.data(), 1, line.size(), out);
  });
  std::fclose(out);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("rows: %llu\nmax RSS: %ld KiB\n", static_cast<unsigned long long>(handed), usage.ru_maxrss);
  return handed == RowCount(ranges) ? 0 : 1;
}
