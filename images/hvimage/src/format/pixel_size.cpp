#include "hvimage/pixel_size.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <utility>

#include "bytes/checked.h"
#include "format/blocks.h"
#include "format/checked_size.h"

namespace halvo::image {
namespace {

/// So many pixels take so many bits, or bytes. All zero for a format without a size.
struct Unit {
  std::uint64_t size = 0;
  std::uint64_t pixels = 0;
};

Unit UnitInBits(const PixelFormatMeta& meta) {
  if (!meta.compressed) {
    std::uint64_t bits = 0;
    for (const ComponentMeta& component : meta.components) bits += component.bits;
    return {bits, 1};
  }
  const BlockGeometry& block = FlatBlockOf(meta.Compression());
  if (block.bytes == 0) return {};
  const std::uint64_t bits = block.bytes * 8u;
  const std::uint64_t pixels = block.width * block.height;
  return bits % pixels == 0 ? Unit{bits / pixels, 1} : Unit{bits, pixels};
}

Unit UnitInBytes(const PixelFormatMeta& meta) {
  const Unit bits = UnitInBits(meta);
  if (bits.size == 0) return {};
  const std::uint64_t common = std::gcd(bits.size, 8u);
  return {bits.size / common, bits.pixels * (8 / common)};
}

std::uint64_t Report(Unit unit, std::uint64_t* pixels_per_unit) {
  if (pixels_per_unit) *pixels_per_unit = unit.pixels;
  return unit.size;
}

std::optional<std::uint64_t> AlignUp(std::uint64_t size, unsigned alignment) {
  if (alignment >= std::numeric_limits<std::uint64_t>::digits) return std::nullopt;
  const std::uint64_t step = std::uint64_t{1} << alignment;
  return bytes::Product(DivideRoundingUp(size, step), step);
}

std::uint64_t BlocksAlong(std::uint64_t pixels, std::uint64_t block_side, std::uint64_t least = 0) {
  return std::max({DivideRoundingUp(pixels, block_side), least, std::uint64_t{1}});
}

}  // namespace

PixelFormatMeta Unpack(PixelFormatDescriptor format) {
  PixelFormatMeta meta;
  ParseFormat(format, &meta);
  return meta;
}

bool HasDeepBlocks(CompressFormat format) { return BlockOf(format).depth > 1; }

std::optional<std::uint64_t> CheckedBytesPerRow(const PixelFormatMeta& meta, std::uint64_t width, unsigned alignment) {
  const Unit unit = UnitInBytes(meta);
  if (unit.size == 0) return 0;
  if (meta.compressed) {
    const BlockGeometry& block = BlockOf(meta.Compression());
    return bytes::Product(BlocksAlong(width, block.width), block.bytes);
  }
  const auto bytes_of_units = bytes::Product(width, unit.size);
  if (!bytes_of_units) return std::nullopt;
  return AlignUp(DivideRoundingUp(*bytes_of_units, unit.pixels), alignment);
}

std::optional<std::uint64_t> CheckedBytesTotal(const PixelFormatMeta& meta, std::uint64_t width, std::uint64_t height,
                                               unsigned alignment) {
  if (!meta.compressed) {
    const auto row = CheckedBytesPerRow(meta, width, alignment);
    return row ? bytes::Product(*row, height) : std::nullopt;
  }
  const BlockGeometry& block = FlatBlockOf(meta.Compression());
  if (block.bytes == 0) return 0;
  return bytes::Product(BlocksAlong(width, block.width, block.least_blocks),
                        BlocksAlong(height, block.height, block.least_blocks), block.bytes);
}

std::optional<std::uint64_t> CheckedBytesTotal(const PixelFormatMeta& meta, std::uint64_t width, std::uint64_t height,
                                               std::uint64_t depth, unsigned alignment) {
  if (HasDeepBlocks(meta.Compression())) {
    const BlockGeometry& block = BlockOf(meta.Compression());
    return bytes::Product(DivideRoundingUp(width, block.width), DivideRoundingUp(height, block.height),
                          DivideRoundingUp(depth, block.depth), block.bytes);
  }
  const auto slice = CheckedBytesTotal(meta, width, height, alignment);
  return slice ? bytes::Product(*slice, depth) : std::nullopt;
}

std::uint64_t WholeBytesPerPixel(PixelFormatDescriptor format) {
  const Unit unit = UnitInBytes(Unpack(format));
  return !IsCompressed(format) && unit.pixels == 1 ? unit.size : 0;
}

std::uint64_t BitsPerPixel(const PixelFormatMeta& meta, std::uint64_t* pixels_per_unit) {
  return Report(UnitInBits(meta), pixels_per_unit);
}

std::uint64_t BitsPerPixel(PixelFormatDescriptor format, std::uint64_t* pixels_per_unit) {
  PixelFormatMeta meta;
  return Report(ParseFormat(format, &meta) ? UnitInBits(meta) : Unit{}, pixels_per_unit);
}

std::uint64_t BytesPerPixel(const PixelFormatMeta& meta, std::uint64_t* pixels_per_unit) {
  return Report(UnitInBytes(meta), pixels_per_unit);
}

std::uint64_t BytesPerPixel(PixelFormatDescriptor format, std::uint64_t* pixels_per_unit) {
  PixelFormatMeta meta;
  return ParseFormat(format, &meta) ? BytesPerPixel(meta, pixels_per_unit) : 0;
}

std::uint64_t BytesPerRow(const PixelFormatMeta& meta, std::uint64_t width, unsigned alignment) {
  return CheckedBytesPerRow(meta, width, alignment).value_or(0);
}

std::uint64_t BytesPerRow(PixelFormatDescriptor format, std::uint64_t width, unsigned alignment) {
  return BytesPerRow(Unpack(format), width, alignment);
}

std::uint64_t BytesTotal(const PixelFormatMeta& meta, std::uint64_t width, std::uint64_t height, unsigned alignment) {
  return CheckedBytesTotal(meta, width, height, alignment).value_or(0);
}

std::uint64_t BytesTotal(PixelFormatDescriptor format, std::uint64_t width, std::uint64_t height, unsigned alignment) {
  return BytesTotal(Unpack(format), width, height, alignment);
}

std::uint64_t BytesTotal(const PixelFormatMeta& meta, std::uint64_t width, std::uint64_t height, std::uint64_t depth,
                         unsigned alignment) {
  return CheckedBytesTotal(meta, width, height, depth, alignment).value_or(0);
}

std::uint64_t BytesTotal(PixelFormatDescriptor format, std::uint64_t width, std::uint64_t height, std::uint64_t depth,
                         unsigned alignment) {
  return BytesTotal(Unpack(format), width, height, depth, alignment);
}

std::uint64_t ChannelCount(const PixelFormatMeta& meta) {
  if (meta.compressed) return 0;
  std::uint64_t count = meta.components.size();
  while (count > 0 && meta.components[count - 1].type == ComponentType::Unknown) --count;
  return count;
}

std::uint64_t ChannelCount(PixelFormatDescriptor format) { return ChannelCount(Unpack(format)); }

PixelFormatDescriptor ConvertBitSequence(PixelFormatDescriptor format, int first, int second) {
  PixelFormatMeta meta = Unpack(format);
  const auto exists = [&](int index) { return index >= 0 && std::cmp_less(index, ChannelCount(meta)); };
  if (!exists(first) || !exists(second)) return format;
  std::swap(meta.components[first].type, meta.components[second].type);
  return MakeDescriptor(meta);
}

}  // namespace halvo::image
