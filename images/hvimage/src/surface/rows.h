#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "hvimage/surface_data.h"

namespace halvo::image {

/// Rows of bytes at a fixed distance. Whoever hands them over says how many there are.
template <class Byte>
struct BasicRows {
  Byte* first;
  std::size_t pitch;

  Byte* operator[](std::size_t y) const { return first + y * pitch; }
  /// The rows from `y` on, less their first `offset` bytes.
  BasicRows From(std::size_t y, std::size_t offset = 0) const { return {(*this)[y] + offset, pitch}; }
  operator BasicRows<const Byte>() const { return {first, pitch}; }
};

using Rows = BasicRows<std::uint8_t>;
using ConstRows = BasicRows<const std::uint8_t>;

inline Rows RowsOf(SurfaceData& store) {
  return {reinterpret_cast<std::uint8_t*>(store.Buffer()), store.BytesPerRow()};
}

inline ConstRows RowsOf(const SurfaceData& store) {
  return {reinterpret_cast<const std::uint8_t*>(store.Buffer()), store.BytesPerRow()};
}

/// Where in its byte pixel `x` of 1, 2 or 4 bits lies.
constexpr unsigned SubByteShift(std::size_t x, unsigned bits) { return 8 - bits - x * bits % 8; }

inline unsigned LoadSubByte(const std::uint8_t* row, std::size_t x, unsigned bits) {
  return row[x * bits / 8] >> SubByteShift(x, bits) & ((1u << bits) - 1);
}

/// Copies as much of each row as both pitches allow, and zeroes the rest of the target's.
inline void CopyRows(ConstRows source, Rows target, std::size_t count) {
  const std::size_t length = std::min(source.pitch, target.pitch);
  for (std::size_t y = 0; y < count; ++y) {
    std::copy_n(source[y], length, target[y]);
    std::fill(target[y] + length, target[y + 1], 0);
  }
}

}  // namespace halvo::image
