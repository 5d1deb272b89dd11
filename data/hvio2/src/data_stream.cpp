/*
 * Serves reads from a block of bytes. Read and Seek keep position_ within length_, and the bounds
 * check relies on that.
 */
#include "hvio2/data_stream.h"

#include <algorithm>

namespace halvo::hvio {

std::uint64_t DataStream::Read(void* destination, std::uint64_t count) {
  // Compared with what is left, because position_ + count could wrap for a huge count.
  if (count > length_ - position_) return 0;
  std::copy_n(data_ + position_, count, static_cast<unsigned char*>(destination));
  position_ += count;
  return count;
}

std::uint64_t DataStream::Seek(std::int64_t offset, SeekOrigin origin) {
  const auto length = static_cast<std::int64_t>(length_);
  // The offset is clamped before it is added, so extreme values cannot overflow: from 7 of 10,
  // INT64_MAX becomes 3.
  const auto move_from = [&](std::int64_t base) { return position_ = base + std::clamp(offset, -base, length - base); };
  switch (origin) {
    case kFromStart: return move_from(0);
    case kFromCurrent: return move_from(static_cast<std::int64_t>(position_));
    case kFromEnd: return move_from(length);
  }
  return position_;
}

std::byte* DataStream::ContinuousData() {
  return reinterpret_cast<std::byte*>(const_cast<unsigned char*>(data_ + position_));
}

}  // namespace halvo::hvio
