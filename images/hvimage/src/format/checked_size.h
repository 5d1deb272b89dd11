// The sizes of hvimage/pixel_size.h for callers that must tell an overflow (nothing) from an empty image (0).
#pragma once

#include <cstdint>
#include <optional>

#include "hvimage/pixel_size.h"

namespace halvo::image {

constexpr std::uint64_t DivideRoundingUp(std::uint64_t dividend, std::uint64_t divisor) {
  return dividend / divisor + (dividend % divisor != 0);
}

/// A descriptor that does not parse gives a record without any size.
PixelFormatMeta Unpack(PixelFormatDescriptor format);

/// Whether the format's blocks span several slices.
bool HasDeepBlocks(CompressFormat format);

std::optional<std::uint64_t> CheckedBytesPerRow(const PixelFormatMeta& meta, std::uint64_t width, unsigned alignment);
std::optional<std::uint64_t> CheckedBytesTotal(const PixelFormatMeta& meta, std::uint64_t width, std::uint64_t height,
                                               unsigned alignment);
std::optional<std::uint64_t> CheckedBytesTotal(const PixelFormatMeta& meta, std::uint64_t width, std::uint64_t height,
                                               std::uint64_t depth, unsigned alignment);

/// The bytes of a pixel, or 0 when the format is compressed or its pixels do not fill whole bytes.
std::uint64_t WholeBytesPerPixel(PixelFormatDescriptor format);

}  // namespace halvo::image
