/*
 * Fills a buffer by asking getrandom first and, where that fails, reading /dev/urandom from the
 * buffer's start again, so whatever the first attempt left there is overwritten.
 */
#include "posix/system_random.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>

namespace halvo {
namespace {

/// Reads through interruptions and short reads.
template <typename Read>
bool FillWith(unsigned char* bytes, std::size_t size, const Read& read) {
  while (size > 0) {
    const ssize_t count = read(bytes, size);
    if (count < 0 && errno == EINTR) continue;
    // A count of 0 is a failure too, since retrying without progress could loop for ever.
    if (count <= 0) return false;
    bytes += count;
    size -= static_cast<std::size_t>(count);
  }
  return true;
}

}  // namespace

bool FillFromSystemRandom(void* bytes, std::size_t size) {
  auto* const at = static_cast<unsigned char*>(bytes);
  if (FillWith(at, size, [](void* to, std::size_t count) { return getrandom(to, count, 0); })) return true;

  const int device = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (device < 0) return false;
  const bool filled = FillWith(at, size, [&](void* to, std::size_t count) { return read(device, to, count); });
  close(device);
  return filled;
}

}  // namespace halvo
