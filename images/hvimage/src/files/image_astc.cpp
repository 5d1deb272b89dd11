/*
 * Opens a buffer made of a 16-byte header and ASTC blocks as an image with a single level. The
 * header is checked from the front: size and magic first, then the block sides, which pick the
 * pixel format through a table, then the three 24-bit picture extents. Only then is a surface or a
 * volume laid over the bytes behind the header, measured against the size of the buffer. The plain
 * creation call runs the same reader and drops the reason of a refusal.
 */
#include "hvimage/image_astc.h"

#include <array>

#include "bytes/checked.h"
#include "bytes/reader.h"
#include "files/file_format.h"
#include "files/outcome.h"
#include "files/texture_levels.h"
#include "hvimage/log_channel.h"
#include "hvlogbase/log.h"

namespace halvo::image {
namespace {

using enum CompressFormat;

constexpr std::size_t kHeaderSize = 16;
constexpr std::uint32_t kMagic = 0x5CA1AB13;
// Each side of a block is held to this range before the table is searched, and a side outside it
// is logged.
constexpr unsigned kSmallestSide = 3;
constexpr unsigned kLargestSide = 12;

struct BlockFormat {
  std::uint8_t width, height, depth;
  CompressFormat format;
};

constexpr BlockFormat kBlockFormats[] = {
    {4, 4, 1, ASTC_RGBA_4x4},     {5, 4, 1, ASTC_RGBA_5x4},     {5, 5, 1, ASTC_RGBA_5x5},
    {6, 5, 1, ASTC_RGBA_6x5},     {6, 6, 1, ASTC_RGBA_6x6},     {8, 5, 1, ASTC_RGBA_8x5},
    {8, 6, 1, ASTC_RGBA_8x6},     {10, 5, 1, ASTC_RGBA_10x5},   {10, 6, 1, ASTC_RGBA_10x6},
    {8, 8, 1, ASTC_RGBA_8x8},     {10, 8, 1, ASTC_RGBA_10x8},   {10, 10, 1, ASTC_RGBA_10x10},
    {12, 10, 1, ASTC_RGBA_12x10}, {12, 12, 1, ASTC_RGBA_12x12}, {3, 3, 3, ASTC_RGBA_3x3x3},
    {4, 3, 3, ASTC_RGBA_4x3x3},   {4, 4, 3, ASTC_RGBA_4x4x3},   {4, 4, 4, ASTC_RGBA_4x4x4},
    {5, 4, 4, ASTC_RGBA_5x4x4},   {5, 5, 4, ASTC_RGBA_5x5x4},   {5, 5, 5, ASTC_RGBA_5x5x5},
    {6, 5, 5, ASTC_RGBA_6x5x5},   {6, 6, 5, ASTC_RGBA_6x6x5},   {6, 6, 6, ASTC_RGBA_6x6x6},
};

bool IsSide(unsigned side) { return side >= kSmallestSide && side <= kLargestSide; }

// Sides can be in range and still name no entry, such as 7x7x1; the search then ends in Unknown
// and Read refuses the file without a log line.
CompressFormat FormatOfBlock(unsigned width, unsigned height, unsigned depth) {
  for (const BlockFormat& block : kBlockFormats) {
    if (block.width == width && block.height == height && block.depth == depth) return block.format;
  }
  return Unknown;
}

// Rests on the order of the enumerators: the formats whose blocks span slices must stay at or
// after ASTC_RGBA_3x3x3.
bool IsThreeDimensional(PixelFormatDescriptor format) { return GetCompressFormat(format) >= ASTC_RGBA_3x3x3; }

// Puts the first byte lowest, so the bytes 0, 1, 0 give 256. The view must hold at least three
// bytes.
std::uint32_t Read24(bytes::View bytes) {
  return std::to_integer<std::uint32_t>(bytes[0]) | std::to_integer<std::uint32_t>(bytes[1]) << 8 |
         std::to_integer<std::uint32_t>(bytes[2]) << 16;
}

/// The level over the blocks behind the header, and a depth of 0 a volume of no slices. A picture of no pixels
/// views the blocks that its size still counts, as any other; a file that does not hold them is refused.
std::shared_ptr<Mipmap> ViewBlocks(const std::shared_ptr<char>& buffer, std::size_t size, PixelFormatDescriptor format,
                                   const LevelExtent& extent) {
  LevelCursor cursor(buffer, size, kHeaderSize);
  if (extent.depth == 1) {
    if (IsThreeDimensional(format)) {
      // A store has no size for blocks that span slices, so the file is measured by the blocks of one slice.
      const std::uint64_t blocks = BytesTotal(format, extent.width, extent.height, 1, kPackedRows);
      if (blocks == 0 || !bytes::Fits(kHeaderSize, blocks, size)) return Mipmap::Null;
      auto store =
          SurfaceDataSharedMemory::Create(buffer, kHeaderSize, format, extent.width, extent.height, kPackedRows);
      return store ? std::make_shared<Surface>(std::move(store)) : Mipmap::Null;
    }
    auto surface = cursor.TakeSurface(format, extent.width, extent.height, kPackedRows);
    return surface ? std::shared_ptr<Mipmap>(std::move(surface)) : Mipmap::Null;
  }
  // A volume without slices is created directly at the header's end, and the cursor takes nothing.
  if (extent.depth == 0) {
    auto empty = VolumeData::Create(buffer, kHeaderSize, format, extent.width, extent.height, 0, kPackedRows);
    return empty ? std::make_shared<Volume>(std::move(empty)) : Mipmap::Null;
  }
  auto volume = cursor.TakeVolume(format, extent, kPackedRows);
  return volume ? std::make_shared<Volume>(std::move(volume)) : Mipmap::Null;
}

}  // namespace

std::shared_ptr<Image> ImageASTC::Create(std::shared_ptr<char> buffer, std::size_t size) {
  return Read(std::move(buffer), size).image;
}

ImageRead ImageASTC::Read(std::shared_ptr<char> buffer, std::size_t size) {
  // From here on 16 bytes are known to exist, which the fixed offsets below rely on.
  if (!buffer || size < kHeaderSize) return Refusal::Truncated;
  const bytes::View header = bytes::AsBytes(buffer.get(), kHeaderSize);
  if (bytes::Load<std::uint32_t>(header.data()) != kMagic) return Refusal::Corrupt;
  const auto block_width = std::to_integer<unsigned>(header[4]);
  const auto block_height = std::to_integer<unsigned>(header[5]);
  const auto block_depth = std::to_integer<unsigned>(header[6]);
  // A flat block has a depth of 1, which IsSide would reject, so it is let through apart: 6x6x1
  // passes, while 6x6x2 is logged and refused.
  if (!IsSide(block_width) || !IsSide(block_height) || (block_depth != 1 && !IsSide(block_depth))) {
    log::LogError(LogChannel, "Unsupport astc block %d %d %d", block_width, block_height, block_depth);
    return Refusal::NotSupported;
  }
  const CompressFormat compression = FormatOfBlock(block_width, block_height, block_depth);
  if (compression == Unknown) return Refusal::NotSupported;

  // The three fields take bytes 7 to 15, so the last one ends exactly at the header's end.
  const LevelExtent extent{Read24(header.subspan(7)), Read24(header.subspan(10)), Read24(header.subspan(13))};
  const PixelFormatDescriptor format = CompressedDescriptor(compression);
  std::shared_ptr<Mipmap> level = ViewBlocks(buffer, size, format, extent);
  if (!level) return Refusal::Truncated;

  // A depth of 0 is described as 1, yet the type stays Volume because it is chosen from the depth
  // in the file.
  const Description description{
      extent.width, extent.height, std::max<std::uint64_t>(extent.depth, 1),
      false,        format,        extent.depth == 1 ? MipmapType::Surface : MipmapType::Volume};
  return std::shared_ptr<Image>(new ImageASTC(description, Pyramid::Make(std::move(level), ImageOrigin::Top)));
}

namespace {

// The size is tested first because the load reads four bytes. A match says nothing of the rest of
// the header, which Read checks.
bool IsAstcFile(const char* data, std::size_t size) { return size >= 4 && bytes::Load<std::uint32_t>(data) == kMagic; }

}  // namespace

// clang-format off
constinit const FileFormat kAstcFile = {
    ImageFormat::ASTC, "ASTC", &IsAstcFile, &ImageASTC::Read, nullptr, nullptr};
// clang-format on

}  // namespace halvo::image
