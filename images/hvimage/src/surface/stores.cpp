/*
 * Works out the layout of pixels in memory and implements the stores that hold them: over borrowed
 * memory, over a shared buffer from some offset on, and over a buffer of their own. Sizes are
 * computed with checks for overflow before memory is requested, and a failure ends in a null store
 * or, for borrowed memory, in a layout with just the format. A store can later be read in another
 * format over the same bytes, provided that the new reading still fits the layout.
 */
#include <cstring>
#include <new>

#include "bytes/checked.h"
#include "format/checked_size.h"
#include "hvimage/surface_data.h"
#include "platform/system.h"
#include "surface/layout.h"
#include "surface/pool.h"
#include "surface/rows.h"

namespace halvo::image {
namespace {

// Compared with the size of the buffer in bytes, so 4 MiB, and not with a number of pixels.
constexpr std::uint64_t kLargePicture = 4 << 20;

// BitsPerPixel gives the bits of a unit and, through the pointer, the pixels in it.
// Cross-multiplying compares the two ratios without rounding: 64 bits for 16 pixels match 4 bits
// for 1 pixel, as 64 * 1 == 4 * 16. A format without a size matches nothing, not even itself.
bool SpendSameBits(PixelFormatDescriptor a, PixelFormatDescriptor b) {
  std::uint64_t pixels_a = 0;
  std::uint64_t pixels_b = 0;
  const std::uint64_t bits_a = BitsPerPixel(a, &pixels_a);
  const std::uint64_t bits_b = BitsPerPixel(b, &pixels_b);
  return bits_a != 0 && bits_b != 0 && bits_a * pixels_b == bits_b * pixels_a;
}

// Rows are rounded up to whole bytes, so 5 pixels of 12 bits need 60 bits and thus 8 bytes. The
// last row counts with its full pitch, even if its pixels end earlier.
bool RowsFit(const SurfaceLayout& layout, std::uint64_t bits_per_pixel) {
  const auto row_bits = bytes::Product(layout.width, bits_per_pixel);
  const auto size = bytes::Product(layout.height, layout.bytes_per_row);
  return row_bits && DivideRoundingUp(*row_bits, 8) <= layout.bytes_per_row && size && *size <= layout.size;
}

SurfaceLayout BorrowedLayout(PixelFormatDescriptor format, std::uint64_t width, std::uint64_t height,
                             std::uint64_t bytes_per_row) {
  // Compressed data is measured in packed blocks and the given pitch is dropped. The pitch of 0
  // recorded instead keeps RowsFit from accepting such a store as rows of pixels.
  const bool compressed = IsCompressed(format);
  const auto size = compressed ? CheckedBytesTotal(Unpack(format), width, height, kPackedRows)
                               : bytes::Product(height, bytes_per_row);
  if (!size) return {.format = format};
  return {format, width, height, compressed ? 0 : bytes_per_row, *size};
}

std::unique_ptr<char[]> NewBytes(std::uint64_t size) {
  // Sizes beyond ptrdiff_t are refused, as pointer differences within such a buffer could not be
  // represented. A size of 0 still gives a pointer that is not null, so callers can take null as
  // failure.
  if (!bytes::Narrow<std::ptrdiff_t>(size)) return nullptr;
  std::unique_ptr<char[]> bytes(new (std::nothrow) char[size]);
  // A large picture is written through at once, where the faults of its small pages would cost more than the decoding.
  if (bytes && size >= kLargePicture) platform::PreferLargePages(bytes.get(), size);
  return bytes;
}

/// Whole rows get copied into files, which must not receive whatever the heap held before.
void ZeroPadding(SurfaceData& store) {
  const Rows rows = RowsOf(store);
  const std::uint64_t used = BytesPerRow(store.Format(), store.Width(), kPackedRows);
  if (used == rows.pitch) return;
  // With 9 bytes used in a pitch of 12, the last 3 bytes of each row are cleared. The pixels
  // themselves stay uninitialised until someone writes them.
  for (std::uint64_t y = 0, height = store.Height(); y < height; ++y) std::memset(rows[y] + used, 0, rows.pitch - used);
}

}  // namespace

std::optional<SurfaceLayout> MakeLayout(PixelFormatDescriptor format, std::uint64_t width, std::uint64_t height,
                                        unsigned alignment) {
  const PixelFormatMeta meta = Unpack(format);
  const auto bytes_per_row = CheckedBytesPerRow(meta, width, alignment);
  const auto size = CheckedBytesTotal(meta, width, height, alignment);
  if (!bytes_per_row || !size) return std::nullopt;
  return SurfaceLayout{format, width, height, *bytes_per_row, *size};
}

bool Fits(const SurfaceLayout& layout) {
  const std::uint64_t bits = BitsPerPixel(layout.format);
  if (bits == 0) return false;
  if (!IsCompressed(layout.format)) return RowsFit(layout, bits);
  // Blocks do not follow the rows of pixels, so the pitch is ignored and just the packed total is
  // compared.
  const auto size = CheckedBytesTotal(Unpack(layout.format), layout.width, layout.height, kPackedRows);
  return size && *size <= layout.size;
}

bool HasRowsOf(const SurfaceData& store, std::uint64_t bits_per_pixel) {
  // The format only fills its place in the structure; RowsFit does not read it.
  return RowsFit({store.Format(), store.Width(), store.Height(), store.BytesPerRow(), store.Size()}, bits_per_pixel);
}

bool Relabel(SurfaceLayout& layout, PixelFormatDescriptor format) {
  // The change is tried on a copy, so a refusal leaves the caller's layout alone.
  SurfaceLayout relabelled = layout;
  relabelled.format = format;
  if (!SpendSameBits(layout.format, format) || !Fits(relabelled)) return false;
  layout = relabelled;
  return true;
}

std::shared_ptr<char> NewSharedBuffer(std::uint64_t size) {
  std::unique_ptr<char[]> buffer = NewBytes(size);
  if (!buffer) return nullptr;
  // The memory comes from new[], so the pointer needs a deleter for arrays. If the control block
  // cannot be allocated, shared_ptr runs the deleter before it throws, so releasing first does not
  // leak.
  return std::shared_ptr<char>(buffer.release(), array_deleter<char>());
}

bool SurfaceDataWithLayout::Reinterpret(PixelFormatDescriptor format) { return Relabel(layout_, format); }

SurfaceDataNakedMemory::SurfaceDataNakedMemory(char* buffer, PixelFormatDescriptor format, std::uint64_t width,
                                               std::uint64_t height, std::uint64_t bytes_per_row)
    : SurfaceDataWithLayout(BorrowedLayout(format, width, height, bytes_per_row)), buffer_(buffer) {}

constinit const std::shared_ptr<SurfaceDataSharedMemory> SurfaceDataSharedMemory::Null;

SurfaceDataSharedMemory::SurfaceDataSharedMemory(std::shared_ptr<char> buffer, std::uint64_t start,
                                                 const SurfaceLayout& layout)
    : SurfaceDataWithLayout(layout), buffer_(std::move(buffer)), start_(start) {}

std::shared_ptr<SurfaceDataSharedMemory> SurfaceDataSharedMemory::Create(std::shared_ptr<char> buffer,
                                                                         std::uint64_t start,
                                                                         PixelFormatDescriptor format,
                                                                         std::uint64_t width, std::uint64_t height,
                                                                         unsigned alignment) {
  const auto layout = MakeLayout(format, width, height, alignment);
  // Checks that the end of the data can be expressed as a number. The length of the buffer is not
  // known here: the caller must see to it that it reaches start plus the layout's size.
  if (!layout || !bytes::Sum(start, layout->size)) return Null;
  return MoveToPool(SurfaceDataSharedMemory(std::move(buffer), start, *layout), SurfaceDataSharedMemoryDeleter());
}

// The layout stays, so the new buffer has to hold the same format, size and pitch from its own
// start on.
void SurfaceDataSharedMemory::ReplaceBuffer(std::shared_ptr<char> buffer, std::uint64_t start) {
  buffer_ = std::move(buffer);
  start_ = start;
}

std::shared_ptr<SurfaceDataSharedMemory> SurfaceDataSharedMemory::ReinterpretCopy(PixelFormatDescriptor format) const {
  SurfaceLayout layout = Layout();
  layout.format = format;
  if (!SpendSameBits(Format(), format)) {
    std::uint64_t pixels_per_unit = 0;
    const std::uint64_t bits_per_unit = BitsPerPixel(format, &pixels_per_unit);
    // When a pixel takes a different number of bits, the width follows from the whole pitch,
    // padding included: 1024 bytes read as single pixels of 32 bits give 1 * 1024 * 8 / 32 = 256.
    // The height stays, and the buffer is shared, not copied.
    const auto bits = bytes::Product(pixels_per_unit, layout.bytes_per_row, 8);
    if (bits_per_unit == 0 || !bits) return Null;
    layout.width = *bits / bits_per_unit;
  }
  if (!Fits(layout)) return Null;
  return std::make_shared<SurfaceDataSharedMemory>(SurfaceDataSharedMemory(buffer_, start_, layout));
}

constinit const std::shared_ptr<SurfaceDataBitmap> SurfaceDataBitmap::Null;

SurfaceDataBitmap::SurfaceDataBitmap(std::unique_ptr<char[]> buffer, const SurfaceLayout& layout)
    : SurfaceDataWithLayout(layout), buffer_(std::move(buffer)) {}

std::shared_ptr<SurfaceDataBitmap> SurfaceDataBitmap::Create(std::uint64_t width, std::uint64_t height,
                                                             PixelFormatDescriptor format, unsigned alignment) {
  auto layout = MakeLayout(format, width, height, alignment);
  if (!layout || layout->bytes_per_row == 0) return Null;
  // Spreads the blocks evenly over the rows of pixels, so 128 bytes at a height of 16 give 8 a
  // row. The maximum avoids dividing by a height of 0.
  if (image::IsCompressed(format)) layout->bytes_per_row = layout->size / std::max<std::uint64_t>(height, 1);

  std::unique_ptr<char[]> buffer = NewBytes(layout->size);
  if (!buffer) return Null;
  auto bitmap = std::make_shared<SurfaceDataBitmap>(SurfaceDataBitmap(std::move(buffer), *layout));
  if (!bitmap->IsCompressed()) ZeroPadding(*bitmap);
  return bitmap;
}

}  // namespace halvo::image
