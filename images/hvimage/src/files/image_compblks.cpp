/*
 * Reads, builds and unpacks containers that hold one block-compressed picture, optionally with a
 * separate alpha plane and a mesh. Reading starts with the 32-byte header and turns to a shorter,
 * older layout when the colour code is one of its five. Reading and building both go through Lay,
 * which works out where colour and alpha lie, so it has to run before the buffer is measured or
 * allocated. Building from surfaces stores the blocks row by row, undoing the twiddled order of
 * PVRTC, and CreatePyramid later views the stored planes in place or spreads them over a twiddled
 * square again.
 */
#include "hvimage/image_compblks.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "bytes/checked.h"
#include "bytes/reader.h"
#include "files/file_format.h"
#include "files/texture_levels.h"
#include "hvimage/format_codes.h"
#include "hvimage/format_literal.h"
#include "hvimage/image_decoded.h"
#include "hvimage/log_channel.h"
#include "hvimage/pyramid.h"
#include "hvlogbase/log.h"

namespace halvo::image {
namespace {

using namespace std::string_view_literals;

constexpr auto kMagic = "CompBlks"sv;
constexpr std::size_t kHeaderSize = 32;
// The magic of 8 bytes and three 32-bit words: a format code, the real width and the real height.
constexpr std::size_t kOldHeaderSize = 20;
constexpr std::uint32_t kGlAlpha8 = 0x803C;
// The codes of the old layout are turned into an index of kOldFormats by subtracting the first
// one, so this range and that table must keep the same length.
constexpr std::uint32_t kFirstOldCode = 10;
constexpr std::uint32_t kLastOldCode = 14;
constexpr PixelFormatDescriptor kA8 = "A8"_format;
/// The largest square that twiddled blocks are reordered into: a stored side of a few bytes' worth of blocks would
/// otherwise ask for gigabytes.
constexpr std::uint64_t kLargestSquareSide = 16384;
/// Nor may the square take more than this many times the stored blocks and `kMostBlankBytes`: what lies outside
/// the stored area repeats its last column and row, which the file does not encode.
constexpr std::uint64_t kSquareGrowth = 4;

// A stored area of 1024x64 at 4 bits a pixel takes 32768 bytes and its 1024x1024 square 524288.
// Four times the stored bytes is 131072, so the square passes only if kMostBlankBytes covers the
// other 393216.
bool SquareFits(std::uint64_t side, std::uint64_t square_bytes, std::uint64_t stored_bytes) {
  return side <= kLargestSquareSide && square_bytes <= kSquareGrowth * stored_bytes + kMostBlankBytes;
}

// The order is that of the codes in the file: 10 is the first entry and 14 the last.
constexpr CompressFormat kOldFormats[] = {CompressFormat::PVRTC_4bpp_RGB, CompressFormat::PVRTC_4bpp_RGBA,
                                          CompressFormat::PVRTC_2bpp_RGB, CompressFormat::PVRTC_2bpp_RGBA,
                                          CompressFormat::ETC1};

// Copied to and from the file as raw bytes, so the order and width of the fields are the file's
// layout. The shape fills the 16 bytes after the two codes.
struct Header {
  std::array<char, 8> magic;
  std::uint32_t color_code;
  std::uint32_t alpha_code;
  ImageCompBlksShape shape;
};
static_assert(sizeof(Header) == kHeaderSize);

/// The first version of PVRTC keeps its blocks in twiddled order.
bool IsTwiddled(PixelFormatDescriptor format) { return IsPVRTCv1(format); }

/// The 8 bits of a byte spread to the even bits of 16.
constexpr std::array<std::uint16_t, 256> kSpread = [] {
  std::array<std::uint16_t, 256> table{};
  // Bit n moves to bit 2n: the value 5, with bits 0 and 2 set, becomes 17, with bits 0 and 4 set.
  for (unsigned value = 0; value < table.size(); ++value) {
    for (unsigned bit = 0; bit < 8; ++bit) table[value] |= static_cast<std::uint16_t>(((value >> bit) & 1) << 2 * bit);
  }
  return table;
}();

// The low byte fills the lower 16 bits and the high byte the upper ones, so 0x0100 gives 0x10000.
std::uint32_t Spread(std::uint16_t value) { return kSpread[value & 0xFF] | std::uint32_t{kSpread[value >> 8]} << 16; }

/// The index of block (x, y) in twiddled order: y in the even bits, x in the odd ones.
std::uint32_t Morton(std::uint16_t x, std::uint16_t y) { return Spread(y) | Spread(x) << 1; }

// The real picture and its border on both sides must fit in the stored area, which may be larger.
// The sums are made in 32 bits so that they cannot wrap: a real width of 250 with a border of 4
// needs a stored width of at least 258.
bool IsConsistent(const ImageCompBlksShape& shape) {
  return std::uint32_t{shape.realWidth} + 2u * shape.borderX <= shape.width &&
         std::uint32_t{shape.realHeight} + 2u * shape.borderY <= shape.height;
}

struct BlockSize {
  std::uint8_t width = 0, height = 0;
};

// The sides start at zero, and a zero is what the callers take as a format whose block size is
// unknown.
BlockSize BlockSizeOf(PixelFormatDescriptor format) {
  BlockSize size;
  CompressFormatBlockDimension(format, &size.width, &size.height);
  return size;
}

/// Logs why the stored area is not made of whole blocks of a known size.
bool HasWholeBlocks(const ImageCompBlksShape& shape, const BlockSize& block) {
  // This test has to come first, since the remainders below would divide by zero.
  if (block.width == 0 || block.height == 0) {
    log::CLogError(LogChannel, "Can't determine compress format block dimension!");
    return false;
  }
  // A stored side of zero passes, so the later steps must cope with a container that has no
  // blocks.
  if (shape.width % block.width != 0 || shape.height % block.height != 0) {
    log::CLogError(LogChannel, "CmpBlks size must be integer multiple of compress format block size");
    return false;
  }
  return true;
}

// A power of two stays as it is and zero becomes 1: 64 gives 64 and 65 gives 128. The values
// passed here are 16-bit sizes, so the shift cannot run out of bits and loop for ever.
std::uint64_t NextPowerOfTwoOf(std::uint64_t value) {
  std::uint64_t power = 1;
  while (power < value) power <<= 1;
  return power;
}

/// The side of the square that the twiddled blocks need.
std::uint64_t SquareSide(PixelFormatDescriptor format, const ImageCompBlksShape& shape) {
  std::uint64_t minimum_width = 1;
  std::uint64_t minimum_height = 1;
  CompressFormatMinimumSize(GetCompressFormat(format), &minimum_width, &minimum_height);
  // One side serves both directions, so 100x300 needs a square of 512 unless the format's minimum
  // is larger.
  return std::max({NextPowerOfTwoOf(shape.width), minimum_width, NextPowerOfTwoOf(shape.height), minimum_height});
}

// A null store becomes a null pyramid, so callers can pass on the result of a creation without
// testing it.
std::shared_ptr<Pyramid> PyramidOf(std::shared_ptr<SurfaceData> store) {
  if (!store) return Pyramid::Null;
  return Pyramid::Make(std::make_shared<Surface>(std::move(store)), ImageOrigin::Top);
}

/// Copies blocks from a surface whose rows hold `source_columns` blocks; PVRTC sources are read in twiddled order.
bool CopyBlocks(const SurfaceData& source, bool twiddled, std::uint32_t columns, std::uint32_t rows,
                std::uint64_t block_bytes, char* target) {
  // The block sides are divisors here, so callers must have passed the format through
  // HasWholeBlocks before.
  const BlockSize block = BlockSizeOf(source.Format());
  // Rounded up, because a surface may end in a partial block: a width of 10 in blocks of 4 has 3
  // columns.
  const std::uint64_t source_columns = (source.Width() + block.width - 1) / block.width;
  const std::uint64_t source_rows = (source.Height() + block.height - 1) / block.height;
  // Twiddled order only covers a square of blocks; any other source would be read past its end.
  if (twiddled && source_columns != source_rows) return false;
  for (std::uint32_t y = 0; y < rows; ++y) {
    for (std::uint32_t x = 0; x < columns; ++x) {
      // The row stride is that of the source, so a smaller area is cut from its top left corner.
      // Block x 2, y 1 is number 9 in twiddled order, and number 10 in rows of 8 blocks.
      const std::uint64_t index =
          twiddled ? Morton(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)) : y * source_columns + x;
      // A square is not enough for twiddled order when its side is no power of two: in 3x3 blocks,
      // x 2, y 2 has index 12, past the 9 blocks there are. The second test guards the bytes the
      // source really holds.
      if (index >= source_columns * source_rows || !bytes::Fits(index * block_bytes, block_bytes, source.Size())) {
        return false;
      }
      // The target is packed in rows of `columns` blocks whatever the order of the source.
      std::memcpy(target + (std::uint64_t{y} * columns + x) * block_bytes, source.Buffer() + index * block_bytes,
                  block_bytes);
    }
  }
  return true;
}

}  // namespace

constinit const std::shared_ptr<ImageCompBlks> ImageCompBlks::Null;

MipmapType ImageCompBlks::Type() const { return MipmapType::Surface; }

std::shared_ptr<ImageCompBlks> ImageCompBlks::Create(std::shared_ptr<char> buffer, std::size_t size) {
  // The downcast holds because Read makes no other kind of image.
  return std::static_pointer_cast<ImageCompBlks>(Read(std::move(buffer), size).image);
}

ImageRead ImageCompBlks::Read(std::shared_ptr<char> buffer, std::size_t size) {
  if (!buffer) return Refusal::Truncated;
  bytes::Reader in(bytes::AsBytes(buffer.get(), size));
  const std::optional<Header> read = in.Read<Header>();
  if (!read) return Refusal::Truncated;
  const Header& header = *read;
  if (std::string_view(header.magic.data(), header.magic.size()) != kMagic) {
    log::CLogError(LogChannel, "Invalid CompBlks Format");
    return Refusal::Corrupt;
  }
  // Both layouts keep this code right behind the magic, so it can tell them apart. The longer
  // header read above turns no complete old file away: even an empty picture stores a border of
  // 2x2 blocks of 8 bytes, which makes 52 bytes in all.
  if (header.color_code >= kFirstOldCode && header.color_code <= kLastOldCode) return ReadOldFormat(buffer, size);

  const PixelFormatDescriptor color = FromGLCompressedFormat(header.color_code);
  if (color == kNoFormat || !IsCompressed(color)) {
    log::CLogError(LogChannel, "CompBlks container only support compressed pixel format");
    return Refusal::NotSupported;
  }
  PixelFormatDescriptor alpha = kNoFormat;
  // Alpha is either in the colour's own format, in A8, or absent with a code of 0; other codes are
  // refused.
  if (header.alpha_code == header.color_code) {
    alpha = color;
  } else if (header.alpha_code == kGlAlpha8) {
    alpha = kA8;
  } else if (header.alpha_code != 0) {
    log::CLogError(LogChannel,
                   "CompBlks container with separate alpha format must be A8 or of the same compress format as rgb "
                   "component");
    return Refusal::NotSupported;
  }
  const ImageCompBlksShape& shape = header.shape;
  if (!IsConsistent(shape)) {
    log::CLogError(LogChannel, "CmpBlks size unmatch");
    return Refusal::Corrupt;
  }
  const BlockSize block = BlockSizeOf(color);
  if (!HasWholeBlocks(shape, block)) return Refusal::Corrupt;

  std::shared_ptr<ImageCompBlks> image(new ImageCompBlks());
  // Colour starts behind the mesh, which takes 4 bytes a vertex and 6 a triangle: 10 vertices and
  // 12 triangles put it at 32 + 40 + 72 = 144.
  image->Lay(shape, block.width, block.height, color, alpha,
             kHeaderSize + 4u * shape.vertexNum + 6u * shape.triangleNum);
  // The reader stands right behind the header, so the takes must follow the order of the file:
  // vertices, triangles, then the picture.
  const auto vertices = in.Take(4u * shape.vertexNum);
  const auto triangles = in.Take(6u * shape.triangleNum);
  // Stepping over colour and alpha proves that the buffer holds them, which CreatePyramid counts
  // on when it uses the stored offsets. The sizes come from Lay, which must have run.
  if (!vertices || !triangles || !in.Skip(image->color_size_ + image->alpha_size_)) {
    log::CLogError(LogChannel, "Invalid CompBlks format, Size not match!");
    return Refusal::Truncated;
  }

  // The mesh gets storage of its own, two values a vertex and three a triangle, filled with the
  // file's bytes unchanged.
  image->vertices_.resize(2u * shape.vertexNum);
  image->triangles_.resize(3u * shape.triangleNum);
  std::copy_n(vertices->data(), vertices->size(), reinterpret_cast<std::byte*>(image->vertices_.data()));
  std::copy_n(triangles->data(), triangles->size(), reinterpret_cast<std::byte*>(image->triangles_.data()));
  // Handed over last, so a refused file never leaves an image that holds the buffer.
  image->buffer_ = std::move(buffer);
  return std::shared_ptr<Image>(std::move(image));
}

std::shared_ptr<ImageCompBlks> ImageCompBlks::CreateWithOldFormat(const std::shared_ptr<char>& buffer,
                                                                  std::size_t size) {
  return std::static_pointer_cast<ImageCompBlks>(ReadOldFormat(buffer, size).image);
}

// Reached from Read and directly from CreateWithOldFormat, so it repeats the tests of the buffer,
// the size and the code instead of relying on Read.
ImageRead ImageCompBlks::ReadOldFormat(const std::shared_ptr<char>& buffer, std::size_t size) {
  if (!buffer || size < kOldHeaderSize) return Refusal::Truncated;
  bytes::Reader in(bytes::AsBytes(buffer.get(), size));
  std::uint32_t code = 0;
  std::uint32_t real_width = 0;
  std::uint32_t real_height = 0;
  if (!in.Skip(kMagic.size()) || !in.ReadInto(code, real_width, real_height)) return Refusal::Truncated;
  if (code < kFirstOldCode || code > kLastOldCode) return Refusal::NotSupported;

  const PixelFormatDescriptor color = CompressedDescriptor(kOldFormats[code - kFirstOldCode]);
  const BlockSize block = BlockSizeOf(color);
  if (block.width == 0 || block.height == 0) {
    log::CLogError(LogChannel, "Can't determine compress format block dimension!");
    return Refusal::NotSupported;
  }
  // One block of border on every side, reckoned in 32 bits and kept in 16.
  ImageCompBlksShape shape;
  // The real width is rounded up to whole blocks before the border is added: 10 pixels in blocks
  // of 4 are stored as 12 + 8 = 20.
  shape.width = static_cast<std::uint16_t>((std::uint64_t{real_width} + block.width - 1) / block.width * block.width +
                                           2u * block.width);
  shape.height = static_cast<std::uint16_t>(
      (std::uint64_t{real_height} + block.height - 1) / block.height * block.height + 2u * block.height);
  shape.realWidth = static_cast<std::uint16_t>(real_width);
  shape.realHeight = static_cast<std::uint16_t>(real_height);
  shape.borderX = block.width;
  shape.borderY = block.height;
  // Catches a stored size that alone passes 16 bits: a real width of 65532 in blocks of 4 gives
  // 65540, which is kept as 4 and cannot contain the picture.
  if (!IsConsistent(shape)) {
    log::CLogError(LogChannel, "CmpBlks size unmatch");
    return Refusal::Corrupt;
  }
  if (!HasWholeBlocks(shape, block)) return Refusal::Corrupt;

  std::shared_ptr<ImageCompBlks> image(new ImageCompBlks());
  image->Lay(shape, block.width, block.height, color, kNoFormat, kOldHeaderSize);
  if (!in.Skip(image->color_size_)) {
    log::CLogError(LogChannel, "Invalid CompBlks format, Size not match!");
    return Refusal::Truncated;
  }
  image->buffer_ = buffer;
  return std::shared_ptr<Image>(std::move(image));
}

std::shared_ptr<ImageCompBlks> ImageCompBlks::Create(std::shared_ptr<Surface> color, const ImageCompBlksShape* shape) {
  return Create(std::move(color), Surface::Null, shape);
}

std::shared_ptr<ImageCompBlks> ImageCompBlks::Create(std::shared_ptr<Surface> color, std::shared_ptr<Surface> alpha,
                                                     const ImageCompBlksShape* shape) {
  // A failure here and below is logged and gives Null instead of a refusal, since the input is not
  // a file.
  if (shape == nullptr || !IsConsistent(*shape)) {
    log::CLogError(LogChannel, "CompBlks size unmatch");
    return Null;
  }
  if (!color || !color->Data() || !color->IsCompressed()) {
    log::CLogError(LogChannel, "Only surface of compress pixel format can be converted to ImageCompBlks");
    return Null;
  }
  const PixelFormatDescriptor color_format = color->Format();
  if (alpha) {
    if (!alpha->Data() || (alpha->Format() != kA8 && alpha->Format() != color_format)) {
      log::CLogError(LogChannel, "Alpha surface format must be A8 or of the same as color component");
      return Null;
    }
    // Colour and alpha share one shape and one count of blocks, so their surfaces must match in
    // size.
    if (alpha->Width() != color->Width() || alpha->Height() != color->Height()) {
      log::CLogError(LogChannel, "Alpha surface must be of the same size as color surface");
      return Null;
    }
  }
  const BlockSize block = BlockSizeOf(color_format);
  if (!HasWholeBlocks(*shape, block)) return Null;
  // A smaller shape is allowed; the blocks beyond it are left out of the container.
  if (shape->width > color->Width() || shape->height > color->Height()) {
    log::CLogError(LogChannel, "CmpBlks size must not exceed surface size");
    return Null;
  }

  // The mesh is not copied, so the counts would promise what the buffer does not hold.
  ImageCompBlksShape without_mesh = *shape;
  without_mesh.vertexNum = 0;
  without_mesh.triangleNum = 0;
  std::shared_ptr<ImageCompBlks> image(new ImageCompBlks());
  // Must come before the allocation, which adds up the sizes that this call computes.
  image->Lay(without_mesh, block.width, block.height, color_format, alpha ? alpha->Format() : kNoFormat, kHeaderSize);
  const std::uint64_t block_bytes = CompressFormatBytesPerBlock(color_format);
  image->buffer_ = NewFileBuffer(kHeaderSize + image->color_size_ + image->alpha_size_);
  if (!image->buffer_) return Null;

  Header header{};
  std::memcpy(header.magic.data(), kMagic.data(), kMagic.size());
  header.color_code = ToGLCompressedFormat(color_format);
  // Writes the codes that Read tells apart: 0 for no alpha, the colour's own code for the same
  // format, and A8 otherwise.
  header.alpha_code = !alpha ? 0 : image->alpha_format_ == color_format ? header.color_code : kGlAlpha8;
  header.shape = image->shape_;
  std::memcpy(image->buffer_.get(), &header, sizeof header);

  char* blocks = image->buffer_.get() + image->color_offset_;
  const bool twiddled = IsTwiddled(color_format);
  // A failed copy gives up the whole image, so a partly filled buffer never reaches the caller.
  if (!CopyBlocks(*color->Data(), twiddled, image->block_count_x_, image->block_count_y_, block_bytes, blocks)) {
    return Null;
  }
  if (!alpha) return image;
  char* alpha_bytes = image->buffer_.get() + image->alpha_offset_;
  // Alpha in the colour's format has the same blocks, so it is copied by the same route and with
  // the same counts.
  if (image->alpha_format_ != kA8) {
    if (!CopyBlocks(*alpha->Data(), twiddled, image->block_count_x_, image->block_count_y_, block_bytes, alpha_bytes)) {
      return Null;
    }
    return image;
  }
  // A8 has one byte a pixel, so the stored width is also the length of a row.
  CopyPlane(PlaneOf(*alpha->Data()), shape->width, {alpha_bytes, image->alpha_size_});
  return image;
}

// Records the shape and derives the offsets and sizes without touching the buffer. The block sides
// must not be zero. For 64x32 in 4x4 blocks of 8 bytes at offset 32, colour takes 1024 bytes,
// alpha starts at 1056, and an A8 plane takes 2048.
void ImageCompBlks::Lay(const ImageCompBlksShape& shape, std::uint8_t block_width, std::uint8_t block_height,
                        PixelFormatDescriptor color, PixelFormatDescriptor alpha, std::size_t color_offset) {
  shape_ = shape;
  block_count_x_ = shape.width / block_width;
  block_count_y_ = shape.height / block_height;
  color_format_ = color;
  alpha_format_ = alpha;
  color_offset_ = color_offset;
  color_size_ = CompressFormatBytesPerBlock(color) * block_count_x_ * block_count_y_;
  // Without alpha, its offset and size keep the values they had.
  if (alpha == kNoFormat) return;
  alpha_offset_ = color_offset_ + color_size_;
  alpha_size_ = alpha == kA8 ? std::size_t{shape.width} * shape.height : color_size_;
}

// Gives the colour, or the separate alpha if asked and present. Twiddled formats are rebuilt as a
// square, and the others are laid over the container's own bytes.
std::shared_ptr<Pyramid> ImageCompBlks::CreatePyramid(bool alpha) {
  if (!alpha) return IsTwiddled(color_format_) ? ReZorder(GetColorData()) : View(color_offset_, color_format_);
  if (!HasSeparateAlpha()) return Pyramid::Null;
  if (alpha_format_ != kA8) {
    return IsTwiddled(alpha_format_) ? ReZorder(GetAlphaData()) : View(alpha_offset_, alpha_format_);
  }
  // Twiddled colour comes out as a square, so its A8 plane has to grow to the same square for the
  // two to line up.
  if (IsTwiddled(color_format_)) return SquareAlpha();
  return View(alpha_offset_, kA8);
}

std::shared_ptr<Pyramid> ImageCompBlks::View(std::size_t offset, PixelFormatDescriptor format) const {
  // A picture of no pixels still has a block, which lies beyond what the container holds.
  if (shape_.width == 0 || shape_.height == 0) return PyramidOf(ZeroedStore(format, shape_.width, shape_.height));
  return PyramidOf(SurfaceDataSharedMemory::Create(buffer_, offset, format, shape_.width, shape_.height, kPackedRows));
}

std::shared_ptr<Pyramid> ImageCompBlks::ReZorder(const char* blocks) const {
  const std::uint64_t side = SquareSide(color_format_, shape_);
  // Tested before the allocation, so a long and narrow container cannot ask for a huge square.
  if (!SquareFits(side, BytesTotal(color_format_, side, side, kPackedRows), color_size_)) return Pyramid::Null;
  const CompressFormat compression = GetCompressFormat(color_format_);
  // The dummy block is only asked for, not copied: the margin is filled with stored blocks.
  if (CompressFormatDummyBlock(compression) == nullptr) {
    log::LogError(LogChannel, "Compress format %d don't have dummy block data!", static_cast<int>(compression));
    return Pyramid::Null;
  }
  std::shared_ptr<char> square = NewFileBuffer(BytesTotal(color_format_, side, side, kPackedRows));
  if (!square) return Pyramid::Null;

  // The last stored column and row repeat out to the square; a container without blocks leaves it zero.
  const BlockSize block = BlockSizeOf(color_format_);
  const std::uint64_t block_bytes = CompressFormatBytesPerBlock(color_format_);
  // With a count of zero, the subtractions below would wrap around.
  if (block_count_x_ != 0 && block_count_y_ != 0) {
    for (std::uint64_t y = 0; y < side / block.height; ++y) {
      for (std::uint64_t x = 0; x < side / block.width; ++x) {
        // With 12 stored columns in a square of 16, columns 12 to 15 read column 11 again.
        const std::uint64_t column = std::min<std::uint64_t>(x, block_count_x_ - 1);
        const std::uint64_t row = std::min<std::uint64_t>(y, block_count_y_ - 1);
        // The reverse of CopyBlocks: rows are read and twiddled order is written. Blocks twice as
        // wide as high give twice as many rows as columns, and the extra row bit still falls
        // within the square: for a side of 16 and blocks of 8x4, x 1, y 3 is index 7 of 8.
        std::memcpy(square.get() + Morton(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)) * block_bytes,
                    blocks + (row * block_count_x_ + column) * block_bytes, block_bytes);
      }
    }
  }
  return PyramidOf(SurfaceDataSharedMemory::Create(std::move(square), 0, color_format_, side, side, kPackedRows));
}

std::shared_ptr<Pyramid> ImageCompBlks::SquareAlpha() const {
  // Taken from the colour's format, not from A8, so that both planes end up with the same side.
  const std::uint64_t side = SquareSide(color_format_, shape_);
  // A stored area that already fills the square needs no copy.
  if (side == shape_.width && side == shape_.height) return View(alpha_offset_, kA8);
  if (!SquareFits(side, side * side, alpha_size_)) return Pyramid::Null;
  std::shared_ptr<char> square = NewFileBuffer(side * side);
  if (!square) return Pyramid::Null;

  // As the colour blocks do, the last stored block column and row of alpha repeat.
  const BlockSize block = BlockSizeOf(color_format_);
  const char* stored = GetAlphaData();
  // A position past the edge moves into the last block and keeps its place within it: with a size
  // of 12 and blocks of 4, position 13 reads 12 - 4 + 1 = 9. This needs a size made of whole
  // blocks, which was checked when the container was read or built.
  const auto source_of = [](std::uint64_t position, std::uint64_t size, std::uint64_t block_side) {
    return position < size ? position : size - block_side + position % block_side;
  };
  // An empty side would make the subtraction in source_of wrap around.
  if (shape_.width != 0 && shape_.height != 0) {
    for (std::uint64_t y = 0; y < side; ++y) {
      const std::uint64_t source_y = source_of(y, shape_.height, block.height);
      for (std::uint64_t x = 0; x < side; ++x) {
        square.get()[y * side + x] = stored[source_y * shape_.width + source_of(x, shape_.width, block.width)];
      }
    }
  }
  return PyramidOf(SurfaceDataSharedMemory::Create(std::move(square), 0, kA8, side, side, kPackedRows));
}

namespace {

bool IsCompBlksFile(const char* data, std::size_t size) { return Holds(data, size, 0, kMagic); }

}  // namespace

// clang-format off
constinit const FileFormat kCompBlksFile = {
    ImageFormat::COMPBLKS, "COMPBLKS", &IsCompBlksFile, &ImageCompBlks::Read, nullptr, nullptr};
// clang-format on

}  // namespace halvo::image
