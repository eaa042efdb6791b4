/*
 * Checks the path, opens it, checks the descriptor, then gathers the bytes in pieces of up to 64
 * KiB. Each failure sets its own field of the result, and a result that is not Ok carries no text.
 */
#include "design/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>

namespace morvane::design {

TRegularFileRead ReadRegularFile(const std::filesystem::path& path, std::size_t maxSize) {
  TRegularFileRead result;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    result.Error = errno;
    return result;
  }
  if (!S_ISREG(info.st_mode)) {
    result.NotRegular = true;
    return result;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    result.Error = errno;
    return result;
  }
  if (::fstat(fd, &info) != 0) {
    result.Error = errno;
  } else if (!S_ISREG(info.st_mode)) {
    result.NotRegular = true;
  } else if (static_cast<std::uintmax_t>(info.st_size) > maxSize) {
    result.TooLarge = true;
  } else {
    std::array<char, 65536> buffer{};
    for (;;) {
      // One byte beyond the limit tells a full file from one too large: with maxSize 10 and 10
      // bytes held, room is 1, and getting that byte makes 11.
      const std::size_t room = maxSize - std::min(maxSize, result.Text.size()) + 1;
      const ssize_t n = ::read(fd, buffer.data(), std::min(buffer.size(), room));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        result.Error = errno;
        break;
      }
      if (n == 0) break;
      result.Text.append(buffer.data(), static_cast<std::size_t>(n));
      if (result.Text.size() > maxSize) {
        result.TooLarge = true;
        break;
      }
    }
  }
  ::close(fd);
  // A read can fail after some pieces were appended.
  if (!result.Ok()) result.Text.clear();
  return result;
}

}  // namespace morvane::design
