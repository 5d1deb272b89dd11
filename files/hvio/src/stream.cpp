/*
 * Builds positioned reads, 64-bit seeks and truncation out of the basic operations of a stream,
 * for streams that bring no better way of their own.
 */
#include "hvio/stream.h"

#include <algorithm>
#include <limits>
#include <mutex>

#include "platform/runtime.h"

namespace halvo::io {

Stream::~Stream() = default;

Output::~Output() = default;

std::uint64_t Input::ReadAt(std::uint64_t offset, char* buffer, std::uint64_t size) {
  static std::recursive_mutex mutex;  // Recursive, because such an input may read from another.
  const std::lock_guard lock(mutex);
  const std::uint64_t position = Tell();
  // At or past the end nothing is read, and the old position is put back whatever happened.
  const std::uint64_t count = offset < Size() && SeekTo(*this, offset) ? Read(buffer, size) : 0;
  SeekTo(*this, position);
  // A count above the request is a failed read's -1 made unsigned.
  return count <= size ? count : 0;
}

bool SeekTo(Stream& stream, std::uint64_t position) {
  // Seek takes a signed 32-bit offset, so 5,000,000,000 is reached in steps of 2,147,483,647 twice
  // and then 705,032,706.
  constexpr std::uint64_t kLongestStep = std::numeric_limits<std::int32_t>::max();
  int origin = SEEK_SET;
  do {
    const std::uint64_t step = std::min(position, kLongestStep);
    if (stream.Seek(static_cast<std::int32_t>(step), origin) != 0) return false;
    position -= step;
    origin = SEEK_CUR;
  } while (position > 0);
  return true;
}

bool Truncate(Output& output) {
  int descriptor = -1;
  std::uint64_t start = 0;
  // Without a descriptor nothing can be cut, so this succeeds only when nothing lies beyond the
  // position.
  if (!output.GetFileDescriptor(&descriptor, &start)) return output.Size() <= output.Tell();
  const bool flushed = output.Seek(0, SEEK_CUR) == 0;
  return flushed && _chsize_s(descriptor, static_cast<std::int64_t>(start + output.Tell())) == 0;
}

}  // namespace halvo::io
