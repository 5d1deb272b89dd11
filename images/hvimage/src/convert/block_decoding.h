// What the decoders of blocks of 4 x 4 pixels share.
#pragma once

#include <algorithm>
#include <array>
#include <cstring>

#include "bytes/checked.h"
#include "convert/row_converter.h"

namespace halvo::image {

inline constexpr std::size_t kBlockSide = 4;
inline constexpr std::size_t kBlockPixels = kBlockSide * kBlockSide;

/// The pixels of a block, row by row.
template <class Pixel>
using Tile = std::array<Pixel, kBlockPixels>;

/// Four bytes, with alpha last in memory.
using Colour = std::uint32_t;
inline constexpr unsigned kAlphaShift = 24;
inline constexpr Colour kAlphaMask = 0xFFu << kAlphaShift;

/// The channels in the order of memory.
constexpr Colour MakeColour(unsigned first, unsigned second, unsigned third, unsigned alpha = 0xFF) {
  return first | second << 8 | third << 16 | alpha << kAlphaShift;
}

constexpr Colour WithAlpha(Colour colour, unsigned alpha) { return (colour & ~kAlphaMask) | alpha << kAlphaShift; }

/// `count` bits of `word` from bit `lowest` up.
constexpr unsigned BitsAt(std::uint64_t word, unsigned lowest, unsigned count) {
  return static_cast<unsigned>(word >> lowest) & ((1u << count) - 1);
}

/// Widens a value of `from` bits to `to`, at most twice as many, by repeating its top bits below it: the replication
/// that the block formats define for their colours (5-bit 31 becomes 255, 11-bit 2047 becomes 65535).
constexpr unsigned Replicate(unsigned value, unsigned from, unsigned to = 8) {
  return value << (to - from) | value >> (2 * from - to);
}

inline bool HoldsBlocks(const SurfaceData& source, std::uint64_t across, std::uint64_t down, std::size_t block_bytes) {
  const auto size = bytes::Product(across, down, block_bytes);
  return size && *size <= source.Size();
}

/// Decodes the source's blocks into a new bitmap. `decode` takes the address of a block and gives its pixels, row by
/// row.
template <std::size_t kBlockBytes, class Decode>
[[gnu::flatten]] std::shared_ptr<SurfaceData> DecodeBlocks(const SurfaceData& source, PixelFormatDescriptor target,
                                                           Decode decode) {
  constexpr std::size_t kPixelBytes = sizeof(decode(nullptr)) / kBlockPixels;
  const std::size_t width = source.Width();
  const std::size_t height = source.Height();
  if (!HoldsBlocks(source, DivideRoundingUp(width, kBlockSide), DivideRoundingUp(height, kBlockSide), kBlockBytes)) {
    return SurfaceData::Null;
  }
  std::shared_ptr<SurfaceData> output = CreateOutput(source, target, kPixelBytes);
  if (!output) return output;

  const Rows pixels = RowsOf(*output);
  const std::uint8_t* block = RowsOf(source).first;
  for (std::size_t y = 0; y < height; y += kBlockSide) {
    for (std::size_t x = 0; x < width; x += kBlockSide, block += kBlockBytes) {
      const auto tile = decode(block);
      const auto* decoded = reinterpret_cast<const std::uint8_t*>(&tile);
      const auto copy = [&](std::size_t columns, std::size_t rows) {
        for (std::size_t row = 0; row < rows; ++row) {
          std::memcpy(pixels[y + row] + x * kPixelBytes, decoded + row * kBlockSide * kPixelBytes,
                      columns * kPixelBytes);
        }
      };
      if (x + kBlockSide <= width && y + kBlockSide <= height) [[likely]] {
        copy(kBlockSide, kBlockSide);  // Constant sizes, which become plain moves.
      } else {
        copy(std::min(kBlockSide, width - x), std::min(kBlockSide, height - y));
      }
    }
  }
  return output;
}

}  // namespace halvo::image
