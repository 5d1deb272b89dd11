// The sizes of pixels, rows, images and compressed blocks. Every function here is pure.
//
// A size is 0 when the format has none, and when it does not fit 64 bits. A row alignment is the exponent of a power
// of two, and does not apply to compressed formats.
#pragma once

#include <cstdint>

#include "hvimage/pixel_format.h"

namespace halvo::image {

// The two row alignments that the library itself uses.
inline constexpr unsigned kPackedRows = 0;
inline constexpr unsigned kFourByteRows = 2;

/// The bits of one unit of pixels. A unit is a single pixel, or the whole block where its bits do not divide evenly.
HVIMAGE_API std::uint64_t BitsPerPixel(const PixelFormatMeta& meta, std::uint64_t* pixels_per_unit = nullptr);
HVIMAGE_API std::uint64_t BitsPerPixel(PixelFormatDescriptor format, std::uint64_t* pixels_per_unit = nullptr);

/// The bytes of the smallest unit of pixels that fills whole bytes: 1 byte for 2 pixels of A4, or of DXT1.
HVIMAGE_API std::uint64_t BytesPerPixel(const PixelFormatMeta& meta, std::uint64_t* pixels_per_unit = nullptr);
/// An invalid descriptor leaves `pixels_per_unit` as it was.
HVIMAGE_API std::uint64_t BytesPerPixel(PixelFormatDescriptor format, std::uint64_t* pixels_per_unit = nullptr);

/// For a compressed format, the bytes of a row of blocks.
HVIMAGE_API std::uint64_t BytesPerRow(const PixelFormatMeta& meta, std::uint64_t width, unsigned alignment);
HVIMAGE_API std::uint64_t BytesPerRow(PixelFormatDescriptor format, std::uint64_t width, unsigned alignment);

/// A compressed image is at least as large as `CompressFormatMinimumSize`, so one of 0 x 0 pixels has a block too.
HVIMAGE_API std::uint64_t BytesTotal(const PixelFormatMeta& meta, std::uint64_t width, std::uint64_t height,
                                     unsigned alignment);
HVIMAGE_API std::uint64_t BytesTotal(PixelFormatDescriptor format, std::uint64_t width, std::uint64_t height,
                                     unsigned alignment);

/// The only size that the three-dimensional ASTC formats have.
HVIMAGE_API std::uint64_t BytesTotal(const PixelFormatMeta& meta, std::uint64_t width, std::uint64_t height,
                                     std::uint64_t depth, unsigned alignment);
HVIMAGE_API std::uint64_t BytesTotal(PixelFormatDescriptor format, std::uint64_t width, std::uint64_t height,
                                     std::uint64_t depth, unsigned alignment);

/// 0 for a compressed format.
HVIMAGE_API std::uint64_t ChannelCount(const PixelFormatMeta& meta);
HVIMAGE_API std::uint64_t ChannelCount(PixelFormatDescriptor format);

/// Exchanges the types of two components and leaves their bit counts in place. Without both, gives `format` back.
HVIMAGE_API PixelFormatDescriptor ConvertBitSequence(PixelFormatDescriptor format, int first, int second);

/// The pixels of a block. The forms without a depth give 0 x 0 for a three-dimensional block.
HVIMAGE_API void CompressFormatBlockDimension(CompressFormat format, std::uint8_t* width, std::uint8_t* height);
HVIMAGE_API void CompressFormatBlockDimension(PixelFormatDescriptor format, std::uint8_t* width, std::uint8_t* height);
HVIMAGE_API void CompressFormatBlockDimension(CompressFormat format, std::uint8_t* width, std::uint8_t* height,
                                              std::uint8_t* depth);
HVIMAGE_API void CompressFormatBlockDimension(PixelFormatDescriptor format, std::uint8_t* width, std::uint8_t* height,
                                              std::uint8_t* depth);

/// The same, but 0 x 0 for anything other than ASTC.
HVIMAGE_API void ASTCBlockDimension(CompressFormat format, std::uint8_t* width, std::uint8_t* height);
HVIMAGE_API void ASTCBlockDimension(PixelFormatDescriptor format, std::uint8_t* width, std::uint8_t* height);
HVIMAGE_API void ASTCBlockDimension(CompressFormat format, std::uint8_t* width, std::uint8_t* height,
                                    std::uint8_t* depth);
HVIMAGE_API void ASTCBlockDimension(PixelFormatDescriptor format, std::uint8_t* width, std::uint8_t* height,
                                    std::uint8_t* depth);

/// 0 for PVRTC2_2bpp, which therefore has no size at all.
HVIMAGE_API std::uint64_t CompressFormatBytesPerBlock(CompressFormat format);
HVIMAGE_API std::uint64_t CompressFormatBytesPerBlock(PixelFormatDescriptor format);

/// 2 x 2 blocks for the first version of PVRTC, and one pixel for everything else.
HVIMAGE_API void CompressFormatMinimumSize(CompressFormat format, std::uint64_t* width, std::uint64_t* height);
HVIMAGE_API void CompressFormatMinimumSize(CompressFormat format, std::uint64_t* width, std::uint64_t* height,
                                           std::uint64_t* depth);

/// A constant block to pad an image with, or null for a format without one. `size` gets the bytes of a block.
HVIMAGE_API const std::uint8_t* CompressFormatDummyBlock(CompressFormat format, std::uint64_t* size = nullptr);

}  // namespace halvo::image
