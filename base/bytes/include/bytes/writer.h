#pragma once

#include <cassert>

#include "bytes/bytes.h"

namespace halvo::bytes {

/// Appends to the caller's `std::string` or vector of bytes. Numbers are little-endian unless the call says "Big".
///
/// Holds a reference to the buffer, which must outlive the writer. A call throws only what growing the buffer throws.
/// Not thread-safe.
template <class Buffer>
class Writer {
  using Byte = typename Buffer::value_type;
  static_assert(sizeof(Byte) == 1);

 public:
  explicit Writer(Buffer& buffer) : buffer_(buffer) {}

  std::size_t Position() const { return buffer_.size(); }

  void Append(View data) {
    if (data.empty()) return;
    const std::size_t start = Position();
    buffer_.resize(start + data.size());
    std::memcpy(buffer_.data() + start, data.data(), data.size());
  }

  void Append(std::string_view text) { Append(AsBytes(text)); }
  void AppendZeros(std::size_t count) { buffer_.resize(Position() + count); }

  template <Plain... T>
  void Write(const T&... fields) {
    (Append(AsBytes(&fields, sizeof fields)), ...);
  }

  template <Number T>
  void WriteBig(T value) {
    Write(Swap(value));
  }

  /// Unsigned LEB128.
  void WriteVarint(std::uint64_t value) {
    for (; value >= 0x80; value >>= 7) buffer_.push_back(static_cast<Byte>(value | 0x80));
    buffer_.push_back(static_cast<Byte>(value));
  }

  /// Replaces a field that was written before its value was known.
  template <Plain T>
  void Patch(std::size_t position, const T& value) {
    assert(position + sizeof value <= Position());
    Store(buffer_.data() + position, value);
  }

 private:
  Buffer& buffer_;
};

}  // namespace halvo::bytes
