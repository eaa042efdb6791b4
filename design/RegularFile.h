#pragma once
// A file read whole as a user names it: only a regular file, opened without
// blocking (a FIFO or a device is refused, never waited on), checked again
// on the descriptor in case the path changed between the look and the open,
// and at most a given size. Each caller writes its own message from the
// outcome.

#include <cstddef>
#include <filesystem>
#include <string>

namespace morvane::design {

struct TRegularFileRead {
  std::string Text;
  int Error = 0;            // errno of a stat, open or read that failed
  bool NotRegular = false;  // a directory, FIFO, device, ...
  bool TooLarge = false;    // above maxSize bytes
  bool Ok() const { return Error == 0 && !NotRegular && !TooLarge; }
};

// Reads at most maxSize + 1 bytes, so a file that grows meanwhile is still
// refused as too large.
TRegularFileRead ReadRegularFile(const std::filesystem::path& path, std::size_t maxSize);

}  // namespace morvane::design
