#pragma once

#include <cstddef>
#include <cstdint>

#include "hvio2/export.h"
#include "hvio3/stream.h"

namespace halvo::hvio {

/// A read-only stream over the caller's bytes, which must outlive it. A copy has a position of its own.
class HVIO2_API DataStream : public hvio3::Stream {
 public:
  DataStream(const unsigned char* data, std::size_t length) : data_(data), length_(length) {}

  std::uint64_t Length() override { return length_; }

  /// All or nothing: gives 0 when fewer than `count` bytes remain.
  std::uint64_t Read(void* destination, std::uint64_t count) override;
  std::uint64_t Write(const void*, std::uint64_t) override { return 0; }

  /// An offset from the end is added to the length, as in a file. A target outside the bytes gives their nearer end.
  std::uint64_t Seek(std::int64_t offset, SeekOrigin origin) override;

  std::uint64_t ContinuousDataLength() override { return length_ - position_; }
  /// For reading only.
  std::byte* ContinuousData() override;

 private:
  const unsigned char* data_;
  std::size_t length_;
  std::size_t position_ = 0;
};

}  // namespace halvo::hvio
