/*
 * Answers questions about the block shape of compressed formats from one constant table. Queries
 * on a pixel format first go through GetCompressFormat; the rest reach the table through BlockOf,
 * directly or by way of FlatBlockOf, which hides blocks deeper than one slice. A format that is
 * out of range or filtered out lands on row 0, so its width, height and byte count come back as 0
 * instead of an error, and a caller has to test them before dividing. No state changes between
 * calls, and returned references and pointers lead to static data that nobody frees.
 */
#include "format/blocks.h"

#include <algorithm>
#include <iterator>

#include "hvimage/pixel_size.h"

namespace halvo::image {
namespace {

// A row keeps only a pointer to its filler and not the length, so the array must hold at least the
// `bytes` of the rows that name it: 8 here, for DXT1 and DXT1_A1.
constexpr std::uint8_t kDxt1Filler[] = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00};
constexpr std::uint8_t kDxt3Filler[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                        0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00};
constexpr std::uint8_t kDxt5Filler[] = {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                        0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00};
constexpr std::uint8_t kPvrtc2bppFiller[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF};
constexpr std::uint8_t kPvrtc4bppFiller[] = {0xAA, 0xAA, 0xAA, 0xAA, 0xFE, 0xFF, 0xFF, 0xFF};
constexpr std::uint8_t kEtcFiller[] = {0xF8, 0xF8, 0xF8, 0x02, 0x00, 0x00, 0x00, 0x00};
constexpr std::uint8_t kEtcAlphaFiller[] = {0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                            0xF8, 0xF8, 0xF8, 0x02, 0x00, 0x00, 0x00, 0x00};
constexpr std::uint8_t kEtcPunchThroughFiller[] = {0xF8, 0xF8, 0xF8, 0x00, 0x00, 0x00, 0x00, 0x00};
// The same eight bytes twice, so that one array serves both sizes: EAC_R11 takes the first 8 bytes
// and EAC_RG11 all 16.
constexpr std::uint8_t kEacFiller[] = {0x2E, 0xF0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                       0x2E, 0xF0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr std::uint8_t kSignedEacFiller[] = {0xAE, 0xF0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                             0xAE, 0xF0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
// Shared by the flat ASTC formats, since a block takes 16 bytes whether it covers 4x4 or 12x12
// pixels.
constexpr std::uint8_t kAstcFiller[] = {0xFC, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

/// Indexed by CompressFormat.
constexpr BlockGeometry kBlocks[] = {
    {},                                    // Unknown
    {4, 4, 1, 8, kDxt1Filler},             // DXT1
    {4, 4, 1, 8, kDxt1Filler},             // DXT1_A1
    {4, 4, 1, 16, kDxt3Filler},            // DXT2
    {4, 4, 1, 16, kDxt3Filler},            // DXT3
    {4, 4, 1, 16, kDxt5Filler},            // DXT4
    {4, 4, 1, 16, kDxt5Filler},            // DXT5
    {8, 4, 1, 8, kPvrtc2bppFiller, 2},     // PVRTC_2bpp_RGB
    {8, 4, 1, 8, kPvrtc2bppFiller, 2},     // PVRTC_2bpp_RGBA
    {4, 4, 1, 8, kPvrtc4bppFiller, 2},     // PVRTC_4bpp_RGB
    {4, 4, 1, 8, kPvrtc4bppFiller, 2},     // PVRTC_4bpp_RGBA
    {8, 4, 1, 0},                          // PVRTC2_2bpp
    {4, 4, 1, 8},                          // PVRTC2_4bpp
    {4, 4, 1, 8, kEtcFiller},              // ETC1
    {4, 4, 1, 8, kEtcFiller},              // ETC2_RGB8
    {4, 4, 1, 16, kEtcAlphaFiller},        // ETC2_RGBA8
    {4, 4, 1, 8, kEtcPunchThroughFiller},  // ETC2_RGB8A1
    {4, 4, 1, 8, kEacFiller},              // EAC_R11
    {4, 4, 1, 8, kSignedEacFiller},        // EAC_SIGNED_R11
    {4, 4, 1, 16, kEacFiller},             // EAC_RG11
    {4, 4, 1, 16, kSignedEacFiller},       // EAC_SIGNED_RG11
    {4, 4, 1, 8},                          // ATC_RGB
    {4, 4, 1, 16},                         // ATC_RGBA_EXPLICIT_ALPHA
    {4, 4, 1, 16},                         // ATC_RGBA_INTERPOLATED_ALPHA
    {4, 4, 1, 8},                          // 3DC_X
    {4, 4, 1, 16},                         // 3DC_XY
    {4, 4, 1, 16, kAstcFiller},            // ASTC_RGBA_4x4
    {5, 4, 1, 16, kAstcFiller},            // ASTC_RGBA_5x4
    {5, 5, 1, 16, kAstcFiller},            // ASTC_RGBA_5x5
    {6, 5, 1, 16, kAstcFiller},            // ASTC_RGBA_6x5
    {6, 6, 1, 16, kAstcFiller},            // ASTC_RGBA_6x6
    {8, 5, 1, 16, kAstcFiller},            // ASTC_RGBA_8x5
    {8, 6, 1, 16, kAstcFiller},            // ASTC_RGBA_8x6
    {10, 5, 1, 16, kAstcFiller},           // ASTC_RGBA_10x5
    {10, 6, 1, 16, kAstcFiller},           // ASTC_RGBA_10x6
    {8, 8, 1, 16, kAstcFiller},            // ASTC_RGBA_8x8
    {10, 8, 1, 16, kAstcFiller},           // ASTC_RGBA_10x8
    {10, 10, 1, 16, kAstcFiller},          // ASTC_RGBA_10x10
    {12, 10, 1, 16, kAstcFiller},          // ASTC_RGBA_12x10
    {12, 12, 1, 16, kAstcFiller},          // ASTC_RGBA_12x12
    {3, 3, 3, 16},                         // ASTC_RGBA_3x3x3
    {4, 3, 3, 16},                         // ASTC_RGBA_4x3x3
    {4, 4, 3, 16},                         // ASTC_RGBA_4x4x3
    {4, 4, 4, 16},                         // ASTC_RGBA_4x4x4
    {5, 4, 4, 16},                         // ASTC_RGBA_5x4x4
    {5, 5, 4, 16},                         // ASTC_RGBA_5x5x4
    {5, 5, 5, 16},                         // ASTC_RGBA_5x5x5
    {6, 5, 5, 16},                         // ASTC_RGBA_6x5x5
    {6, 6, 5, 16},                         // ASTC_RGBA_6x6x5
    {6, 6, 6, 16},                         // ASTC_RGBA_6x6x6
};
// Proves the number of rows but not their order. A new enumerator in the middle needs its row at
// the same position, or the formats after it read their neighbour's geometry.
static_assert(std::size(kBlocks) == static_cast<std::size_t>(CompressFormat::ASTC_RGBA_6x6x6) + 1);

// Relies on the ASTC formats standing last in the enum. Another kind of format added behind them
// would pass as ASTC.
CompressFormat OnlyAstc(CompressFormat format) {
  return format >= CompressFormat::ASTC_RGBA_4x4 ? format : CompressFormat::Unknown;
}

}  // namespace

const BlockGeometry& BlockOf(CompressFormat format) {
  const auto index = static_cast<std::size_t>(format);
  // Row 0 also catches numbers past the end of the table, such as an enum value cast from foreign
  // data.
  return kBlocks[index < std::size(kBlocks) ? index : 0];
}

// Tests the depth in the full table first: ASTC_RGBA_4x4x4 has depth 4 and is swapped for Unknown,
// while DXT1 has depth 1 and keeps its own row.
const BlockGeometry& FlatBlockOf(CompressFormat format) {
  return BlockOf(BlockOf(format).depth == 1 ? format : CompressFormat::Unknown);
}

// Gives 0 by 0 for a block of several slices, because a flat answer would leave out its depth.
void CompressFormatBlockDimension(CompressFormat format, std::uint8_t* width, std::uint8_t* height) {
  *width = FlatBlockOf(format).width;
  *height = FlatBlockOf(format).height;
}

// Unlike the flat overload this one reports deep blocks, 5, 4, 4 for ASTC_RGBA_5x4x4. Unknown
// gives 0, 0, 1, so test the width and not the depth.
void CompressFormatBlockDimension(CompressFormat format, std::uint8_t* width, std::uint8_t* height,
                                  std::uint8_t* depth) {
  *width = BlockOf(format).width;
  *height = BlockOf(format).height;
  *depth = BlockOf(format).depth;
}

void CompressFormatBlockDimension(PixelFormatDescriptor format, std::uint8_t* width, std::uint8_t* height) {
  CompressFormatBlockDimension(GetCompressFormat(format), width, height);
}

void CompressFormatBlockDimension(PixelFormatDescriptor format, std::uint8_t* width, std::uint8_t* height,
                                  std::uint8_t* depth) {
  CompressFormatBlockDimension(GetCompressFormat(format), width, height, depth);
}

// Two filters apply, ASTC here and flat blocks in the call below: ASTC_RGBA_6x5 gives 6 by 5, but
// DXT1 and ASTC_RGBA_3x3x3 both give 0 by 0.
void ASTCBlockDimension(CompressFormat format, std::uint8_t* width, std::uint8_t* height) {
  CompressFormatBlockDimension(OnlyAstc(format), width, height);
}

void ASTCBlockDimension(CompressFormat format, std::uint8_t* width, std::uint8_t* height, std::uint8_t* depth) {
  CompressFormatBlockDimension(OnlyAstc(format), width, height, depth);
}

void ASTCBlockDimension(PixelFormatDescriptor format, std::uint8_t* width, std::uint8_t* height) {
  ASTCBlockDimension(GetCompressFormat(format), width, height);
}

void ASTCBlockDimension(PixelFormatDescriptor format, std::uint8_t* width, std::uint8_t* height, std::uint8_t* depth) {
  ASTCBlockDimension(GetCompressFormat(format), width, height, depth);
}

std::uint64_t CompressFormatBytesPerBlock(CompressFormat format) { return BlockOf(format).bytes; }
std::uint64_t CompressFormatBytesPerBlock(PixelFormatDescriptor format) {
  return BlockOf(GetCompressFormat(format)).bytes;
}

// The smallest image in pixels. PVRTC_2bpp_RGB needs 2 blocks of 8x4 each way, hence 16 by 8.
// Formats that leave `least_blocks` at 0 multiply to 0 and are raised to 1 by 1, and so is
// Unknown.
void CompressFormatMinimumSize(CompressFormat format, std::uint64_t* width, std::uint64_t* height) {
  const BlockGeometry& block = BlockOf(format);
  *width = std::max(block.least_blocks * block.width, 1);
  *height = std::max(block.least_blocks * block.height, 1);
}

void CompressFormatMinimumSize(CompressFormat format, std::uint64_t* width, std::uint64_t* height,
                               std::uint64_t* depth) {
  CompressFormatMinimumSize(format, width, height);
  *depth = 1;
}

// The pointer can be null while the size is not: ATC_RGB reports 8 bytes but has no filler, so
// check the pointer before copying.
const std::uint8_t* CompressFormatDummyBlock(CompressFormat format, std::uint64_t* size) {
  if (size) *size = BlockOf(format).bytes;
  return BlockOf(format).filler;
}

}  // namespace halvo::image
