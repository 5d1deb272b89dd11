/*
 * Implements a stream over a fixed buffer and one that grows in blocks of kBlockSize. Both keep
 * the position between 0 and the length, which lets the remaining length be found by plain
 * subtraction. Writing to the fixed one stops at the end of the buffer and returns the shorter
 * count, while the growing one adds blocks first and then copies piece by piece, up to a block's
 * edge each time.
 */
#include "hvio3/memory_stream.h"

#include <algorithm>
#include <cstdlib>

namespace halvo::hvio3 {
namespace {

/// Wide enough that no position and offset overflow.
using WidePosition = __int128;

}  // namespace

// A negative size becomes 0, which Open refuses, so the stream stays empty.
MemoryStream::MemoryStream(void* buffer, int size) { Open(buffer, std::max(size, 0), false); }

bool MemoryStream::Open(void* buffer, std::uint64_t size, bool owned) {
  Close();
  // A refused buffer is not taken over, so even with `owned` set it still belongs to the caller.
  if (!buffer || size == 0) return false;
  start_ = static_cast<std::byte*>(buffer);
  size_ = size;
  // An owned buffer must come from malloc or its relatives, because it is released with free.
  if (owned) owner_.reset(buffer, std::free);
  return true;
}

void MemoryStream::Close() { *this = MemoryStream(); }

std::uint64_t MemoryStream::Read(void* destination, std::uint64_t count) {
  count = std::min(count, FreeLength());
  std::copy_n(Peek(), count, static_cast<std::byte*>(destination));
  position_ += count;
  return count;
}

std::uint64_t MemoryStream::Write(const void* source, std::uint64_t count) {
  count = std::min(count, FreeLength());
  std::copy_n(static_cast<const std::byte*>(source), count, Peek());
  position_ += count;
  return count;
}

std::uint64_t MemoryStream::Seek(std::int64_t offset, SeekOrigin origin) {
  WidePosition target = position_;
  switch (origin) {
    case kFromStart: target = offset; break;
    case kFromCurrent: target += offset; break;
    // Offsets from the end count backwards: with a size of 100, an offset of 10 leads to 90.
    case kFromEnd: target = WidePosition{size_} - offset; break;
  }
  position_ = static_cast<std::uint64_t>(std::clamp<WidePosition>(target, 0, size_));
  return position_;
}

void DynamicMemoryStream::Clear() {
  blocks_.clear();
  length_ = position_ = 0;
}

std::uint64_t DynamicMemoryStream::Read(void* destination, std::uint64_t count) {
  count = std::min(count, length_ - position_);
  auto* out = static_cast<std::byte*>(destination);
  for (std::uint64_t left = count; left > 0;) {
    const std::uint64_t piece = std::min(left, RoomInBlock());
    out = std::copy_n(ContinuousData(), piece, out);
    position_ += piece;
    left -= piece;
  }
  return count;
}

// Blocks are added until the one that holds the end position exists, even if the write ends
// exactly on a block's edge. Writing kBlockSize bytes from 0 therefore makes two blocks, and
// ContinuousData finds a block at the new position.
std::uint64_t DynamicMemoryStream::Write(const void* source, std::uint64_t count) {
  while (blocks_.size() <= (position_ + count) / kBlockSize) blocks_.emplace_back(new std::byte[kBlockSize]);

  const auto* in = static_cast<const std::byte*>(source);
  for (std::uint64_t left = count; left > 0;) {
    const std::uint64_t piece = std::min(left, RoomInBlock());
    std::copy_n(in, piece, ContinuousData());
    in += piece;
    position_ += piece;
    left -= piece;
  }
  length_ = std::max(length_, position_);
  return count;
}

std::uint64_t DynamicMemoryStream::Seek(std::int64_t offset, SeekOrigin origin) {
  // Unsigned arithmetic wraps, so a negative offset still steps back: position 5 and offset -3
  // give 2.
  const auto distance = static_cast<std::uint64_t>(offset);
  std::uint64_t target = 0;
  switch (origin) {
    case kFromStart: target = distance; break;
    case kFromCurrent: target = position_ + distance; break;
    case kFromEnd: target = length_ - distance; break;
  }
  position_ = std::min(target, length_);
  return position_;
}

// Continuous data ends at the block's edge or at the end of what was written, whichever comes
// first.
std::uint64_t DynamicMemoryStream::ContinuousDataLength() { return std::min(RoomInBlock(), length_ - position_); }

std::byte* DynamicMemoryStream::ContinuousData() {
  // There are no blocks before the first write.
  return blocks_.empty() ? nullptr : blocks_[position_ / kBlockSize].get() + position_ % kBlockSize;
}

}  // namespace halvo::hvio3
