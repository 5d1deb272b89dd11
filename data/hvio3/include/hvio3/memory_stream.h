#pragma once

#include <memory>
#include <vector>

#include "hvio3/stream.h"

namespace halvo::hvio3 {

/// A stream over one fixed buffer. Without a buffer, every operation gives 0 or null.
///
/// A copy has a position of its own in the same buffer. An owned buffer lives until the last copy lets go of it.
class HVIO3_API MemoryStream : public Stream {
 public:
  MemoryStream() = default;

  /// Borrows the buffer, which must outlive every copy.
  MemoryStream(void* buffer, int size);

  /// Closes, then attaches the buffer; false when it is null or empty. An owned buffer must come from `malloc`, and is
  /// given to `free` by the last copy.
  bool Open(void* buffer, std::uint64_t size, bool owned);
  void Close();

  /// The size of the buffer, however little was written. Writing never grows it.
  std::uint64_t Length() override { return size_; }
  std::uint64_t Read(void* destination, std::uint64_t count) override;
  std::uint64_t Write(const void* source, std::uint64_t count) override;

  /// A target outside the buffer gives its nearer end.
  std::uint64_t Seek(std::int64_t offset, SeekOrigin origin) override;
  std::uint64_t ContinuousDataLength() override { return FreeLength(); }
  std::byte* ContinuousData() override { return Peek(); }
  std::uint64_t Position() override { return position_; }

  std::byte* Start() const { return start_; }
  std::byte* Peek() const { return start_ + position_; }
  std::uint64_t FreeLength() const { return size_ - position_; }

 private:
  std::byte* start_ = nullptr;
  std::uint64_t size_ = 0;
  std::uint64_t position_ = 0;
  std::shared_ptr<void> owner_;
};

/// A stream that grows by blocks of 16 KiB. Blocks never move, so an address from `ContinuousData` stays valid until
/// `Clear`. A copy shares the blocks that exist so far.
class HVIO3_API DynamicMemoryStream : public Stream {
 public:
  static constexpr std::uint64_t kBlockSize = 16 * 1024;

  DynamicMemoryStream() = default;
  DynamicMemoryStream(const DynamicMemoryStream&) = default;
  DynamicMemoryStream& operator=(const DynamicMemoryStream&) = default;

  void Clear();

  /// The end of the furthest write.
  std::uint64_t Length() override { return length_; }
  std::uint64_t Read(void* destination, std::uint64_t count) override;
  std::uint64_t Write(const void* source, std::uint64_t count) override;

  /// Any target outside the content gives the end, even one before the start.
  std::uint64_t Seek(std::int64_t offset, SeekOrigin origin) override;
  std::uint64_t ContinuousDataLength() override;
  std::byte* ContinuousData() override;

 private:
  std::uint64_t RoomInBlock() const { return kBlockSize - position_ % kBlockSize; }

  /// Once anything was written, a block holds the position even when that is the end.
  std::vector<std::shared_ptr<std::byte[]>> blocks_;
  std::uint64_t length_ = 0;
  std::uint64_t position_ = 0;
};

}  // namespace halvo::hvio3
