// The least a program can do to leave the default report on disk: write its
// 1,532 bytes to result.txt in the current directory. The yardstick for one
// morvane-cli process (scripts/bench.sh compares them with hyperfine).
#include <cstdio>

#include "DefaultReportBytes.h"

int main() {
  std::FILE* file = std::fopen("result.txt", "wb");
  if (file == nullptr) return 1;
  const bool written =
      std::fwrite(kDefaultReportBytes, 1, sizeof kDefaultReportBytes, file) == sizeof kDefaultReportBytes;
  return std::fclose(file) == 0 && written ? 0 : 1;
}
