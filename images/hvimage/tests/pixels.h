// Small stores for tests, and ways to look into them.
#pragma once

#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "hvimage/format_literal.h"
#include "hvimage/surface.h"

namespace halvo::image {

inline void PrintTo(PixelFormatDescriptor format, std::ostream* out) { *out << ToString(format); }

namespace fixtures {

using Bytes = std::vector<std::uint8_t>;
using Store = std::shared_ptr<SurfaceData>;

template <class T>
Bytes BytesOf(const std::vector<T>& values) {
  const auto* first = reinterpret_cast<const std::uint8_t*>(values.data());
  return Bytes(first, first + values.size() * sizeof(T));
}

inline Bytes U16(const std::vector<std::uint16_t>& values) { return BytesOf(values); }
inline Bytes I16(const std::vector<std::int16_t>& values) { return BytesOf(values); }
inline Bytes U32(const std::vector<std::uint32_t>& values) { return BytesOf(values); }
inline Bytes F32(const std::vector<float>& values) { return BytesOf(values); }

inline Bytes Repeated(const Bytes& bytes, std::size_t times) {
  Bytes all;
  for (std::size_t i = 0; i < times; ++i) all.insert(all.end(), bytes.begin(), bytes.end());
  return all;
}

/// A store with packed rows, in a buffer without a byte to spare.
inline Store StoreOf(PixelFormatDescriptor format, std::uint64_t width, std::uint64_t height, const Bytes& bytes) {
  Store store = SurfaceDataBitmap::Create(width, height, format, kPackedRows);
  if (!store || store->Size() != bytes.size()) throw std::invalid_argument("wrong size for " + ToString(format));
  std::memcpy(store->Buffer(), bytes.data(), bytes.size());
  return store;
}

/// One row, as wide as the bytes make it.
inline Store RowOf(PixelFormatDescriptor format, const Bytes& bytes) {
  return StoreOf(format, bytes.size() * 8 / BitsPerPixel(format), 1, bytes);
}

inline Store Noise(PixelFormatDescriptor format, std::uint64_t width, std::uint64_t height, unsigned seed = 1) {
  std::mt19937 random(seed);
  Bytes bytes(BytesTotal(format, width, height, kPackedRows));
  for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random());
  return StoreOf(format, width, height, bytes);
}

/// Without the padding of the rows. Empty for a null store.
inline Bytes PixelsOf(const Store& store) {
  if (!store) return {};
  if (store->IsCompressed()) return Bytes(store->Buffer(), store->Buffer() + store->Size());
  Bytes bytes;
  for (std::uint64_t y = 0; y < store->Height(); ++y) {
    const char* row = store->Buffer() + y * store->BytesPerRow();
    bytes.insert(bytes.end(), row, row + BytesPerRow(store->Format(), store->Width(), kPackedRows));
  }
  return bytes;
}

/// Such as "5x3 A8", or "null".
template <class Image>
std::string Describe(const std::shared_ptr<Image>& image) {
  if (!image) return "null";
  return std::to_string(image->Width()) + 'x' + std::to_string(image->Height()) + ' ' + ToString(image->Format());
}

}  // namespace fixtures
}  // namespace halvo::image
