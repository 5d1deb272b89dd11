// Windows and OS/2 bitmaps: every depth from 1 to 32 bits, palettes, RLE8 and RLE4 on reading; 16, 24 and 32 bits
// uncompressed on writing.
#include "hvimage/image_bmp.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "bytes/checked.h"
#include "bytes/reader.h"
#include "files/file_format.h"
#include "format/scanline.h"
#include "hvimage/format_literal.h"
#include "raster.h"

namespace halvo::image {
namespace {

constexpr std::uint64_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;  // OS/2 1.x
constexpr std::uint32_t kOs2HeaderSize = 64;   // OS/2 2.x
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kRgbMasksHeaderSize = 52;
constexpr std::uint32_t kRgbaMasksHeaderSize = 56;
constexpr std::uint64_t kMasksOffset = 54;

enum Compression : std::uint32_t { kUncompressed = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

constexpr std::uint32_t kRed565 = 0xF800;

/// Red, green, blue and alpha masks. `alpha_declared` is false when the file names no alpha mask: then the bits
/// that no colour mask claims are alpha only if some pixel sets them, as the engine's own files have always had it.
struct Masks {
  std::array<std::uint32_t, 4> rgba = {};
  bool alpha_declared = false;
};

constexpr Masks kMasks565 = {{kRed565, 0x07E0, 0x001F, 0}};
constexpr Masks kMasks555 = {{0x7C00, 0x03E0, 0x001F, 0}};
constexpr Masks kMasks888 = {{0x00FF0000, 0x0000FF00, 0x000000FF, 0}};

constexpr std::size_t kPaletteEntries = 256;
constexpr std::size_t kEntryBytes = 4;
using Palette = std::array<std::array<std::uint8_t, kEntryBytes>, kPaletteEntries>;

struct Header {
  std::uint32_t file_size = 0;     // as the header states it
  std::uint32_t pixel_offset = 0;  // from the start of the file
  std::uint32_t header_size = 0;
  std::uint64_t width = 0;
  std::uint64_t rows = 0;
  bool top_down = false;
  std::uint16_t bits = 0;
  std::uint32_t compression = kUncompressed;
  std::uint32_t colours_used = 0;

  bool Core() const { return header_size == kCoreHeaderSize; }
  bool Os2() const { return header_size == kOs2HeaderSize; }
  bool Indexed() const { return bits == 1 || bits == 4 || bits == 8; }
  /// A stored row: its pixels and the padding to four bytes.
  std::uint64_t Pitch() const { return (width * bits + 31) / 32 * 4; }
  /// The stored pixels, or nothing when they could not fit in memory anyway.
  std::uint64_t StoredBytes() const { return bytes::Product(Pitch(), rows).value_or(~std::uint64_t{0}); }
  /// Stored row `i` as an output row.
  std::uint64_t OutputRow(std::uint64_t i) const { return top_down ? i : rows - 1 - i; }
};

bool KnownHeaderSize(std::uint32_t size) {
  switch (size) {
    case kCoreHeaderSize:
    case kInfoHeaderSize:
    case kRgbMasksHeaderSize:
    case kRgbaMasksHeaderSize:
    case 108:
    case 124:
    case kOs2HeaderSize: return true;
  }
  return false;
}

Outcome<Header> ReadHeader(bytes::View file) {
  bytes::Reader in(file);
  Header header;
  std::uint32_t reserved = 0;
  if (!(in.Match("BM") || in.Match("BA"))) return Refusal::Corrupt;
  if (!in.ReadInto(header.file_size, reserved, header.pixel_offset, header.header_size)) return Refusal::Truncated;
  if (header.header_size < kCoreHeaderSize) return Refusal::Corrupt;
  if (!KnownHeaderSize(header.header_size)) return Refusal::NotSupported;

  std::int64_t height = 0;
  if (header.Core()) {
    std::uint16_t width = 0, planes = 0;
    std::int16_t stored_height = 0;
    if (!in.ReadInto(width, stored_height, planes, header.bits)) return Refusal::Truncated;
    header.width = width;
    height = stored_height;
  } else {
    std::int32_t width = 0, stored_height = 0;
    std::uint16_t planes = 0;
    std::uint32_t image_size = 0, x_resolution = 0, y_resolution = 0;
    if (!in.ReadInto(width, stored_height, planes, header.bits, header.compression, image_size, x_resolution,
                     y_resolution, header.colours_used)) {
      return Refusal::Truncated;
    }
    if (width < 0 && !header.Os2()) return Refusal::Corrupt;
    header.width = header.Os2() ? static_cast<std::uint32_t>(width) : static_cast<std::uint64_t>(width);
    height = stored_height;
  }
  header.top_down = height < 0;
  header.rows = static_cast<std::uint64_t>(std::abs(height));
  if (header.width == 0 || header.rows == 0) return Refusal::Corrupt;
  return header;
}

/// Where a file that describes its pixels by masks keeps them, and how many it has. The longer headers hold an
/// alpha mask beside the colour masks.
std::optional<Masks> ReadMasks(bytes::View file, const Header& header) {
  std::uint64_t offset = kMasksOffset;
  int count = 0;
  const bool bit_fields = header.compression == kBitFields || header.compression == kAlphaBitFields;
  if (header.Os2()) {
    if (header.compression == kBitFields) count = 3;
    offset = kFileHeaderSize + header.header_size;
  } else if (!header.Core()) {
    if (bit_fields || header.header_size == kRgbMasksHeaderSize) count = 3;
    if (header.compression == kAlphaBitFields || header.header_size == kRgbaMasksHeaderSize) count = 4;
    if (bit_fields && header.header_size > kRgbaMasksHeaderSize) count = 4;
  }
  if (count == 0) return std::nullopt;
  bytes::Reader in(file);
  Masks masks;
  if (!in.Seek(offset)) return std::nullopt;
  for (int i = 0; i < count; ++i) {
    const auto mask = in.Read<std::uint32_t>();
    if (!mask) return std::nullopt;
    masks.rgba[i] = *mask;
  }
  masks.alpha_declared = count == 4;
  return masks;
}

std::uint64_t ColourCount(const Header& header) {
  const std::uint64_t full = std::uint64_t{1} << header.bits;
  if (!header.Core() && header.colours_used != 0 && header.colours_used <= full) return header.colours_used;
  return full;
}

/// The bytes of a palette entry. A gap before the pixels would make it anything, so only 3 and 4 are believed.
std::uint64_t EntrySize(const Header& header, std::uint64_t colours) {
  const std::uint64_t palette_start = kFileHeaderSize + header.header_size;
  if (header.pixel_offset >= palette_start) {
    const std::uint64_t size = (header.pixel_offset - palette_start) / colours;
    if (size == 3 || size == 4) return size;
  }
  return header.Core() ? 3 : 4;
}

std::optional<Palette> ReadPalette(bytes::View file, const Header& header, std::uint64_t colours,
                                   std::uint64_t entry_size) {
  bytes::Reader in(file);
  if (!in.Seek(kFileHeaderSize + header.header_size) || !in.Holds(colours, entry_size)) return std::nullopt;
  // Indices past the stored entries are opaque black. The fourth byte of an entry is reserved: writers leave it 0 or
  // fill it with anything, and always mean opaque colours.
  Palette palette;
  palette.fill({0, 0, 0, 0xFF});
  for (std::uint64_t i = 0; i < colours; ++i) {
    std::memcpy(palette[i].data(), in.Take(entry_size)->data(), std::min<std::uint64_t>(entry_size, 3));
  }
  return palette;
}

/// Decodes RLE8 or RLE4 into a plane of packed rows, which starts zeroed. Writes outside it are dropped.
class RunLengthPlane {
 public:
  RunLengthPlane(std::uint64_t pitch, std::uint64_t rows, unsigned bits)
      : plane_(pitch * rows), pitch_(pitch), bits_(bits) {}

  std::vector<std::uint8_t>& Bytes() { return plane_; }

  void Decode(bytes::View data) {
    bytes::Reader in(data);
    std::uint64_t cursor = 0;  // in pixels
    std::uint64_t row = 0;
    const std::uint64_t row_pixels = pitch_ * 8 / bits_;
    while (in.Remaining() >= 2) {
      const std::uint8_t count = *in.Read<std::uint8_t>();
      const std::uint8_t value = *in.Read<std::uint8_t>();
      if (count > 0) {
        for (unsigned i = 0; i < count; ++i) Put(cursor++, bits_ == 8 ? value : (i % 2 ? value & 0xF : value >> 4));
        continue;
      }
      if (value == 0) {  // end of line
        cursor = ++row * row_pixels;
      } else if (value == 1) {  // end of bitmap
        return;
      } else if (value == 2) {  // delta
        const auto dx = in.Read<std::uint8_t>();
        const auto dy = in.Read<std::uint8_t>();
        if (!dx || !dy) return;
        row += *dy;
        cursor += *dx + *dy * row_pixels;
      } else {  // absolute run of `value` pixels, padded to two bytes
        const std::uint64_t stored = bits_ == 8 ? (value + 1) / 2 * 2 : (value + 3) / 4 * 2;
        const auto run = in.Take(std::min<std::uint64_t>(stored, in.Remaining()));
        for (unsigned i = 0; i < value; ++i) {
          const std::uint64_t byte = bits_ == 8 ? i : i / 2;
          if (byte >= run->size()) break;
          const auto packed = std::to_integer<std::uint8_t>((*run)[byte]);
          Put(cursor++, bits_ == 8 ? packed : (i % 2 ? packed & 0xF : packed >> 4));
        }
      }
    }
  }

 private:
  void Put(std::uint64_t pixel, std::uint8_t value) {
    if (bits_ == 8) {
      if (pixel < plane_.size()) plane_[pixel] = value;
      return;
    }
    const std::uint64_t byte = pixel / 2;
    if (byte >= plane_.size()) return;
    plane_[byte] = pixel % 2 ? (plane_[byte] & 0xF0) | value : (plane_[byte] & 0x0F) | value << 4;
  }

  std::vector<std::uint8_t> plane_;
  std::uint64_t pitch_;
  unsigned bits_;
};

/// The bytes of the store and of the plane of indices that run-length data of `bytes` leaves unwritten at the least:
/// two bytes write at most one run of 255 pixels, each of which takes a pixel of the store and an index of the plane.
/// Rows count whole, with their padding, and so do the rows that the data skips.
std::uint64_t RunLengthBlankBytes(const Header& header, std::uint64_t bytes, PixelFormatDescriptor format) {
  constexpr std::uint64_t kLongestRun = 255;
  constexpr std::uint64_t kAll = ~std::uint64_t{0};
  const std::uint64_t store = BytesTotal(format, header.width, header.rows, kFourByteRows);
  const std::uint64_t taken = bytes::Sum<std::uint64_t>(store == 0 ? kAll : store, header.StoredBytes()).value_or(kAll);
  const std::uint64_t written = bytes / 2 * kLongestRun * (BytesPerPixel(format) + 1);
  return taken > written ? taken - written : 0;
}

/// Looks each index of the stored rows up in the palette.
void ExpandIndexed(const std::uint8_t* rows, const Header& header, const Palette& palette, std::uint64_t entry_size,
                   SurfaceData& store) {
  const unsigned bits = header.bits;
  const unsigned mask = (1u << bits) - 1;
  for (std::uint64_t i = 0; i < header.rows; ++i) {
    const std::uint8_t* source = rows + i * header.Pitch();
    std::uint8_t* target = raster::Row(store, header.OutputRow(i));
    for (std::uint64_t x = 0; x < header.width; ++x) {
      const std::uint64_t bit = x * bits;
      const unsigned index = source[bit / 8] >> (8 - bits - bit % 8) & mask;
      std::memcpy(target + x * entry_size, palette[index].data(), entry_size);
    }
  }
}

Outcome<std::shared_ptr<SurfaceData>> ReadIndexed(bytes::View file, const Header& header) {
  const std::uint64_t colours = ColourCount(header);
  const std::uint64_t entry_size = EntrySize(header, colours);
  const auto palette = ReadPalette(file, header, colours, entry_size);
  if (!palette) return Refusal::Truncated;

  const bool compressed = !header.Core() && header.compression != kUncompressed;
  if (compressed && header.compression != kRle8 && header.compression != kRle4) {
    log::CLogError(LogChannel, "Unknown compression");
    return Refusal::NotSupported;
  }
  const auto pixels = file.subspan(header.pixel_offset);
  if (!compressed && header.StoredBytes() > pixels.size()) return Refusal::Truncated;

  // The data ends where the header says that the file does, unless that is before the pixels or after the buffer.
  std::uint64_t end = file.size();
  if (header.file_size > header.pixel_offset && header.file_size < end) end = header.file_size;
  const PixelFormatDescriptor format = entry_size == 4 ? "A8R8G8B8"_format : "R8G8B8"_format;
  if (compressed && RunLengthBlankBytes(header, end - header.pixel_offset, format) > kMostBlankBytes) {
    return Refusal::TooLarge;
  }

  auto store = raster::NewPicture(header.width, header.rows, format);
  if (!store) return Refusal::TooLarge;
  if (!compressed) {
    ExpandIndexed(reinterpret_cast<const std::uint8_t*>(pixels.data()), header, *palette, entry_size, *store);
    return store;
  }
  RunLengthPlane plane(header.Pitch(), header.rows, header.compression == kRle8 ? 8 : 4);
  plane.Decode(file.subspan(header.pixel_offset, end - header.pixel_offset));
  ExpandIndexed(plane.Bytes().data(), header, *palette, entry_size, *store);
  return store;
}

PixelFormatDescriptor DirectFormat(const Header& header, const std::optional<Masks>& masks) {
  if (header.bits == 16) return masks && masks->rgba[0] == kRed565 ? "R5G6B5"_format : "A1R5G5B5"_format;
  return header.bits == 32 ? "A8R8G8B8"_format : "R8G8B8"_format;
}

/// A field of a pixel scaled to a byte.
class Field {
 public:
  explicit Field(std::uint32_t mask) : mask_(mask), shift_(mask ? std::countr_zero(mask) : 0) {
    largest_ = mask >> shift_;
  }
  bool Empty() const { return mask_ == 0; }
  std::uint8_t Of(std::uint32_t pixel) const {
    if (largest_ == 0) return 0;
    const std::uint64_t value = (pixel & mask_) >> shift_;
    return static_cast<std::uint8_t>((value * 255 + largest_ / 2) / largest_);
  }

 private:
  std::uint32_t mask_;
  int shift_;
  std::uint64_t largest_ = 0;
};

/// The alpha mask, or the bits that no colour mask claims when the file names none.
std::uint32_t AlphaMask(const Header& header, const Masks& masks) {
  if (masks.alpha_declared) return masks.rgba[3];
  const std::uint32_t all = header.bits == 32 ? 0xFFFFFFFF : 0xFFFF;
  return all & ~(masks.rgba[0] | masks.rgba[1] | masks.rgba[2]);
}

/// The store of pixels whose masks are no layout of ours: each field scaled to a byte, A8R8G8B8 or X8R8G8B8.
std::shared_ptr<SurfaceDataBitmap> ScaleFields(const std::uint8_t* pixels, const Header& header, const Masks& masks) {
  auto store = raster::NewPicture(header.width, header.rows, "A8R8G8B8"_format);
  if (!store) return store;
  const std::uint32_t alpha_mask = AlphaMask(header, masks);
  const std::array<Field, 4> fields = {Field(masks.rgba[2]), Field(masks.rgba[1]), Field(masks.rgba[0]),
                                       Field(alpha_mask)};
  bool any_alpha = false;
  for (std::uint64_t i = 0; i < header.rows; ++i) {
    const std::uint8_t* source = pixels + i * header.Pitch();
    std::uint8_t* target = raster::Row(*store, header.OutputRow(i));
    for (std::uint64_t x = 0; x < header.width; ++x, target += 4) {
      const std::uint32_t pixel =
          header.bits == 32 ? bytes::Load<std::uint32_t>(source + 4 * x) : bytes::Load<std::uint16_t>(source + 2 * x);
      for (int c = 0; c < 3; ++c) target[c] = fields[c].Of(pixel);
      target[3] = fields[3].Empty() ? 0xFF : fields[3].Of(pixel);
      any_alpha |= (pixel & alpha_mask) != 0;
    }
  }
  // Pixels of 32 bits whose alpha is 0 everywhere are opaque, as are those of 16 that declare no alpha and set none.
  const bool no_alpha = !any_alpha && (header.bits == 32 || !masks.alpha_declared);
  if (fields[3].Empty() || no_alpha) store->Reinterpret("X8R8G8B8"_format);
  return store;
}

bool Same(const Masks& a, const Masks& b) {
  return a.rgba[0] == b.rgba[0] && a.rgba[1] == b.rgba[1] && a.rgba[2] == b.rgba[2];
}

Outcome<std::shared_ptr<SurfaceData>> ReadDirect(bytes::View file, const Header& header) {
  const auto masks = ReadMasks(file, header);
  const std::uint64_t row_bytes = header.width * header.bits / 8;
  const auto pixels = file.subspan(header.pixel_offset);
  if (header.StoredBytes() > pixels.size()) return Refusal::Truncated;
  if (header.bits != 24) {
    const Masks given = masks.value_or(header.bits == 32 ? kMasks888 : kMasks555);
    // Our own layouts are copied as they stand; any other masks are scaled field by field.
    const bool ours = header.bits == 16 ? Same(given, kMasks555) : Same(given, kMasks888);
    const bool copied = (header.bits == 16 && Same(given, kMasks565)) ||
                        (ours && (!given.alpha_declared || given.rgba[3] == AlphaMask(header, {given.rgba, false})));
    if (!copied) {
      auto scaled = ScaleFields(reinterpret_cast<const std::uint8_t*>(pixels.data()), header, given);
      if (!scaled) return Refusal::TooLarge;
      return scaled;
    }
  }

  auto store = raster::NewPicture(header.width, header.rows, DirectFormat(header, masks));
  if (!store) return Refusal::TooLarge;
  for (std::uint64_t i = 0; i < header.rows; ++i) {
    std::memcpy(raster::Row(*store, header.OutputRow(i)), pixels.data() + i * header.Pitch(), row_bytes);
  }
  if (header.bits == 24 || store->Format() == "R5G6B5"_format) return store;

  // The fourth byte of 32 bits is alpha when some pixel sets it, whatever the header declares. The top bit of 16 is
  // alpha when the file says so, or when it names no alpha and sets the bit somewhere.
  const bool declared = header.bits == 16 && masks && masks->alpha_declared;
  bool any_alpha = false;
  for (std::uint64_t y = 0; y < header.rows && !any_alpha; ++y) {
    const std::uint8_t* row = raster::Row(*store, y);
    for (std::uint64_t x = 0; x < header.width && !any_alpha; ++x) {
      any_alpha = header.bits == 32 ? row[4 * x + 3] != 0 : (row[2 * x + 1] & 0x80) != 0;
    }
  }
  if (!declared && !any_alpha) store->Reinterpret(header.bits == 32 ? "X8R8G8B8"_format : "X1R5G5B5"_format);
  return store;
}

/// Whether the pixels of 16, 24 or 32 bits are stored in a way that the reader decodes: plainly, or by masks.
bool DecodedDirectly(const Header& header) {
  switch (header.compression) {
    case kUncompressed:
    case kBitFields: return true;
    case kAlphaBitFields: return !header.Os2();
  }
  return false;
}

Outcome<std::shared_ptr<SurfaceData>> Decode(bytes::View file) {
  const auto header = ReadHeader(file);
  if (!header) return header.Reason();
  if (header->pixel_offset > file.size()) return Refusal::Truncated;
  const bool direct = header->bits == 16 || header->bits == 24 || header->bits == 32;
  if (!header->Indexed() && !direct) return Refusal::NotSupported;
  if (direct && !DecodedDirectly(*header)) {
    // Such as OS/2's RLE24, or a JPEG or PNG inside: read as plain pixels they would come out as noise or black.
    log::CLogError(LogChannel, "Unknown compression");
    return Refusal::NotSupported;
  }

  if (header->file_size == header->pixel_offset) {
    // The header says that the file ends where its pixels would start: an image of the stated size, all zero.
    PixelFormatDescriptor format = "X8R8G8B8"_format;
    if (header->Indexed()) {
      format = EntrySize(*header, ColourCount(*header)) == 4 ? "A8R8G8B8"_format : "R8G8B8"_format;
    } else if (header->bits != 32) {
      format = DirectFormat(*header, ReadMasks(file, *header));
    }
    const std::uint64_t bytes = BytesTotal(format, header->width, header->rows, kFourByteRows);
    if (bytes == 0 || bytes > kMostBlankBytes) return Refusal::TooLarge;
    auto blank = raster::NewBlankPicture(header->width, header->rows, format);
    if (!blank) return Refusal::TooLarge;
    return blank;
  }
  return header->Indexed() ? ReadIndexed(file, *header) : ReadDirect(file, *header);
}

// Writing.

/// What the writer takes, in the order of the file's pixels: the 16-bit formats lie as the masks that it writes
/// say, and the others blue, green, red and a fourth byte of alpha carried as it stands, or of zero for padding.
constexpr PixelFormatDescriptor kWritable[] = {
    "A1R5G5B5"_format,   "A1B5G5R5"_format,   "R5G6B5"_format,     "B5G6R5"_format,   "R8G8B8"_format,
    "B8G8R8"_format,     "A8R8G8B8"_format,   "A8B8G8R8"_format,   "X8R8G8B8"_format, "X8B8G8R8"_format,
    "s_A8R8G8B8"_format, "s_A8B8G8R8"_format, "s_X8R8G8B8"_format,
};

constexpr std::uint32_t kWrittenHeaderSize = kFileHeaderSize + kInfoHeaderSize;
constexpr std::uint32_t kWrittenMasksSize = 12;

/// The layout of the file's pixels for a source of `layout`. The alpha bit of 1-5-5-5 and the alpha byte of 32 bits
/// go into the file as they stand: the plain header describes no alpha, and a reader finds it where it is not 0.
/// Padding is written as zero, so that an opaque picture reads back opaque.
scanline::Layout FileLayout(const scanline::Layout& layout) {
  using scanline::Channel;
  switch (layout.bytes) {
    case 2: return layout.fields[1].bits == 6 ? scanline::kR5G6B5 : scanline::kX1R5G5B5;
    case 3: return scanline::kR8G8B8;
  }
  const bool alpha = std::any_of(layout.fields.begin(), layout.fields.end(),
                                 [](const scanline::Field& field) { return field.channel == Channel::A; });
  if (alpha) return scanline::kX8R8G8B8;
  return {4, {{{Channel::None, 8}, {Channel::R, 8}, {Channel::G, 8}, {Channel::B, 8}}}};
}

}  // namespace

std::shared_ptr<Image> ImageBMP::Create(std::shared_ptr<char> buffer, std::size_t size) {
  return Read(std::move(buffer), size).image;
}

ImageRead ImageBMP::Read(std::shared_ptr<char> buffer, std::size_t size) {
  return raster::CreateDecoded<ImageBMP>(std::move(buffer),
                                         [size](const char* file) { return Decode(bytes::AsBytes(file, size)); });
}

std::shared_ptr<char> ToImageBMP(const SurfaceData* data, std::size_t* size) {
  const PixelFormatDescriptor format = data->Format();
  const bool writable = std::find(std::begin(kWritable), std::end(kWritable), format) != std::end(kWritable);
  const auto layout = scanline::LayoutOf(format);
  const std::uint64_t pixel_bytes = BytesPerPixel(format);
  const std::uint64_t pitch = (data->Width() * pixel_bytes + 3) / 4 * 4;
  const std::uint32_t pixel_offset = kWrittenHeaderSize + (pixel_bytes == 2 ? kWrittenMasksSize : 0);
  const auto file_size = bytes::Sum<std::uint32_t>(pixel_offset, bytes::Product(pitch, data->Height()).value_or(~0u));
  std::shared_ptr<char> file;
  if (writable && layout && file_size && std::in_range<std::int32_t>(data->Width()) &&
      std::in_range<std::int32_t>(data->Height())) {
    file = raster::NewFile(*file_size);
  }
  if (!file) {
    log::LogError(LogChannel, "Can not convert format %s to bmp", ToString(format).c_str());
    return nullptr;
  }

  const scanline::Layout file_layout = FileLayout(*layout);
  auto* out = reinterpret_cast<std::uint8_t*>(file.get());
  std::memset(out, 0, pixel_offset);
  std::memcpy(out, "BM", 2);
  bytes::Store(out + 2, *file_size);
  bytes::Store(out + 10, pixel_offset);
  bytes::Store(out + 14, kInfoHeaderSize);
  bytes::Store(out + 18, static_cast<std::int32_t>(data->Width()));
  bytes::Store(out + 22, static_cast<std::int32_t>(data->Height()));
  bytes::Store(out + 26, std::uint16_t{1});
  bytes::Store(out + 28, static_cast<std::uint16_t>(8 * pixel_bytes));
  bytes::Store(out + 30, pixel_bytes == 2 ? kBitFields : kUncompressed);
  bytes::Store(out + 34, static_cast<std::uint32_t>(*file_size - pixel_offset));
  if (pixel_bytes == 2) {
    const Masks& masks = file_layout == scanline::kR5G6B5 ? kMasks565 : kMasks555;
    bytes::Store(out + kMasksOffset, std::array<std::uint32_t, 3>{masks.rgba[0], masks.rgba[1], masks.rgba[2]});
  }

  const scanline::Copy copy(*layout, file_layout);
  const std::uint64_t row_bytes = data->Width() * pixel_bytes;
  for (std::uint64_t y = 0; y < data->Height(); ++y) {
    std::uint8_t* row = out + pixel_offset + (data->Height() - 1 - y) * pitch;
    copy.Row(raster::Row(*data, y), row, data->Width());
    std::memset(row + row_bytes, 0, pitch - row_bytes);
  }
  *size = *file_size;
  return file;
}

namespace {

bool IsBmpFile(const char* data, std::size_t size) { return Holds(data, size, 0, "BM"); }

}  // namespace

// clang-format off
constinit const FileFormat kBmpFile = {
    ImageFormat::BMP, "BMP", &IsBmpFile, &ImageBMP::Read, &WithoutFlags<&ToImageBMP>, nullptr};
// clang-format on

}  // namespace halvo::image
