// Truevision targa files: colour-mapped, true-colour and grey, plain or run-length encoded, from any corner.
#include "hvimage/image_tga.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "bytes/checked.h"
#include "bytes/reader.h"
#include "files/file_format.h"
#include "format/scanline.h"
#include "hvimage/format_literal.h"
#include "raster.h"

namespace halvo::image {
namespace {

constexpr std::uint64_t kHeaderSize = 18;
constexpr std::uint64_t kLongestSide = 0xFFFF;
constexpr std::uint64_t kLongestPacket = 128;
constexpr std::uint8_t kRunFlag = 0x80;
constexpr std::uint8_t kRightToLeft = 1 << 4;
constexpr std::uint8_t kTopToBottom = 1 << 5;
constexpr std::uint8_t kEightAlphaBits = 8;
constexpr std::uint8_t kOneAlphaBit = 1;
constexpr std::uint8_t kAlphaBitsMask = 0x0F;

enum ImageType : std::uint8_t {
  kNoImage = 0,
  kColourMapped = 1,
  kTrueColour = 2,
  kGrey = 3,
  kRunLengthFlag = 8,
};

#pragma pack(push, 1)
struct Header {
  std::uint8_t id_length;
  std::uint8_t colour_map_type;
  std::uint8_t image_type;
  std::uint16_t first_entry;
  std::uint16_t map_length;
  std::uint8_t entry_bits;
  std::uint16_t x_origin;
  std::uint16_t y_origin;
  std::uint16_t width;
  std::uint16_t height;
  std::uint8_t pixel_bits;
  std::uint8_t descriptor;
};
#pragma pack(pop)
static_assert(sizeof(Header) == kHeaderSize);

constexpr std::uint64_t EntryBytes(unsigned bits) { return (bits + 1) / 8; }

PixelFormatDescriptor ColourFormat(unsigned bits) {
  switch (bits) {
    case 15:
    case 16: return "A1R5G5B5"_format;
    case 24: return "R8G8B8"_format;
    case 32: return "A8R8G8B8"_format;
  }
  return kNoFormat;
}

/// 16 bits have an alpha bit only when the descriptor counts one; otherwise the top bit is padding.
PixelFormatDescriptor WithAlphaBits(PixelFormatDescriptor format, const Header& header) {
  if (format == "A1R5G5B5"_format && (header.descriptor & kAlphaBitsMask) == 0) return "X1R5G5B5"_format;
  return format;
}

PixelFormatDescriptor OutputFormat(const Header& header) {
  switch (header.image_type & ~kRunLengthFlag) {
    case kColourMapped:
      return header.pixel_bits == 8 ? WithAlphaBits(ColourFormat(header.entry_bits), header) : kNoFormat;
    case kTrueColour: return WithAlphaBits(ColourFormat(header.pixel_bits), header);
    case kGrey:
      switch (header.pixel_bits) {
        case 8: return "A8"_format;
        case 16: return "R16"_format;
        case 32: return "R32"_format;
      }
  }
  return kNoFormat;
}

/// The colours of a colour-mapped file, indexed by pixel value. Values outside the stored entries are black.
using ColourTable = std::array<std::array<std::uint8_t, 4>, 256>;

Outcome<ColourTable> ReadColourTable(bytes::Reader& in, const Header& header) {
  const std::uint64_t entry_bytes = EntryBytes(header.entry_bits);
  const auto stored = in.Take(entry_bytes * header.map_length);
  if (!stored) return Refusal::Truncated;
  if (header.map_length == 0) return Refusal::Corrupt;
  if (ColourFormat(header.entry_bits) == kNoFormat) return Refusal::NotSupported;
  ColourTable table = {};
  for (std::uint64_t k = 0; k < std::min<std::uint64_t>(header.map_length, 256); ++k) {
    const std::uint64_t index = header.first_entry + k;
    if (index < table.size()) std::memcpy(table[index].data(), stored->data() + k * entry_bytes, entry_bytes);
  }
  return table;
}

/// Unpacks run-length packets into `count` pixels of `pixel_bytes`. False when the data ends first.
bool DecodeRuns(bytes::Reader& in, std::uint64_t pixel_bytes, std::uint8_t* out, std::uint64_t count) {
  std::uint8_t* const end = out + count * pixel_bytes;
  while (out < end) {
    const auto packet = in.Read<std::uint8_t>();
    if (!packet) return false;
    const std::uint64_t length = std::min<std::uint64_t>((*packet & ~kRunFlag) + 1, (end - out) / pixel_bytes);
    if (*packet & kRunFlag) {
      const auto value = in.Take(pixel_bytes);
      if (!value) return false;
      if (pixel_bytes == 4) {
        const auto word = bytes::Load<std::uint32_t>(value->data());
        for (std::uint64_t i = 0; i < length; ++i) bytes::Store(out + 4 * i, word);
      } else {
        for (std::uint64_t i = 0; i < length; ++i) std::memcpy(out + i * pixel_bytes, value->data(), pixel_bytes);
      }
    } else {
      const auto values = in.Take(length * pixel_bytes);
      if (!values) return false;
      std::memcpy(out, values->data(), values->size());
    }
    out += length * pixel_bytes;
  }
  return true;
}

/// Whether the rest of the file can hold the pixels at all, before anything is allocated for them.
bool CanHold(const bytes::Reader& in, const Header& header, std::uint64_t pixel_bytes) {
  const std::uint64_t pixels = std::uint64_t{header.width} * header.height;
  if (!(header.image_type & kRunLengthFlag)) return in.Holds(pixels, pixel_bytes);
  const std::uint64_t packets = (pixels + kLongestPacket - 1) / kLongestPacket;
  return in.Holds(packets, 1 + pixel_bytes);
}

Outcome<std::shared_ptr<SurfaceData>> Decode(bytes::View file) {
  bytes::Reader in(file);
  const auto header = in.Read<Header>();
  if (!header) return Refusal::Truncated;
  if (header->image_type == kNoImage) return Refusal::NotSupported;
  if ((header->image_type & ~kRunLengthFlag) == kColourMapped && header->map_length == 0) return Refusal::Corrupt;
  const PixelFormatDescriptor format = OutputFormat(*header);
  if (format == kNoFormat) return Refusal::NotSupported;
  if (header->width == 0 || header->height == 0) return Refusal::Corrupt;

  Outcome<ColourTable> table = Refusal::NotSupported;
  if (!in.Skip(header->id_length)) return Refusal::Truncated;
  const bool mapped = (header->image_type & ~kRunLengthFlag) == kColourMapped;
  if (mapped) {
    table = ReadColourTable(in, *header);
    if (!table) return table.Reason();
  } else if (!in.Skip(EntryBytes(header->entry_bits) * header->map_length)) {
    return Refusal::Truncated;
  }

  const std::uint64_t stored_bytes = EntryBytes(header->pixel_bits);
  if (!CanHold(in, *header, stored_bytes)) return Refusal::Truncated;
  auto store = raster::NewPicture(header->width, header->height, format);
  if (!store) return Refusal::TooLarge;
  const std::uint64_t pixel_bytes = BytesPerPixel(format);

  // The stored pixels in storage order, tight.
  const std::uint64_t stored_row = stored_bytes * header->width;
  std::vector<std::uint8_t> unpacked;
  const std::uint8_t* stored = nullptr;
  if (header->image_type & kRunLengthFlag) {
    unpacked.resize(stored_row * header->height);
    if (!DecodeRuns(in, stored_bytes, unpacked.data(), std::uint64_t{header->width} * header->height)) {
      return Refusal::Truncated;
    }
    stored = unpacked.data();
  } else {
    stored = reinterpret_cast<const std::uint8_t*>(in.Rest().data());
  }

  for (std::uint64_t y = 0; y < header->height; ++y) {
    const std::uint8_t* source = stored + y * stored_row;
    std::uint8_t* target = raster::Row(*store, header->descriptor & kTopToBottom ? y : header->height - 1 - y);
    if (mapped) {
      for (std::uint64_t x = 0; x < header->width; ++x) {
        std::memcpy(target + x * pixel_bytes, (*table)[source[x]].data(), pixel_bytes);
      }
    } else {
      std::memcpy(target, source, stored_row);
    }
    if (header->descriptor & kRightToLeft) {
      for (std::uint64_t left = 0, right = header->width - 1; left < right; ++left, --right) {
        std::swap_ranges(target + left * pixel_bytes, target + (left + 1) * pixel_bytes, target + right * pixel_bytes);
      }
    }
  }
  return store;
}

// Writing.

/// Grey, or colour with or without alpha, of integer components: a float is no grey level or colour that a file
/// of this kind can hold.
bool Writable(const PixelFormatMeta& meta, std::uint64_t count) {
  const auto bits = [&](std::uint64_t i) { return meta.components[i].bits; };
  for (std::uint64_t i = 0; i < count; ++i) {
    if (meta.components[i].isFloat) return false;
  }
  if (count == 1) return bits(0) == 8 || bits(0) == 16 || bits(0) == 32;
  if (count == 3) return bits(0) == 8 && bits(1) == 8 && bits(2) == 8;
  if (count != 4) return false;
  return (bits(0) == 8 && bits(1) == 8 && bits(2) == 8 && bits(3) == 8) ||
         (bits(0) == 1 && bits(1) == 5 && bits(2) == 5 && bits(3) == 5);
}

/// How the file's colour pixels lie for a source of `format`: blue, green, red and alpha from the lowest bits up.
/// A source without alpha gets opaque padding: the header of 32 bits counts eight alpha bits, which would otherwise
/// make a picture whose padding is 0 invisible in every reader.
/// Nothing where the pixels go as they stand: grey, and components that are no colour.
std::optional<scanline::Copy> FileOrder(PixelFormatDescriptor format) {
  const auto layout = scanline::LayoutOf(format);
  if (!layout || layout->fields[1].bits == 0) return std::nullopt;
  switch (layout->bytes) {
    case 2: return scanline::Copy(*layout, scanline::kX1R5G5B5.Opaque());
    case 3: return scanline::Copy(*layout, scanline::kR8G8B8);
    case 4: return scanline::Copy(*layout, scanline::kX8R8G8B8.Opaque());
  }
  return std::nullopt;
}

bool HasAlpha(const PixelFormatMeta& meta) {
  return std::any_of(meta.components.begin(), meta.components.end(), [](const ComponentMeta& component) {
    return component.bits != 0 && component.type == ComponentType::A;
  });
}

/// Copies a row in the file's channel order.
void PutRow(const std::uint8_t* source, std::uint64_t width, std::uint64_t pixel_bytes,
            const std::optional<scanline::Copy>& order, std::uint8_t* out) {
  if (order) {
    order->Row(source, out, width);
  } else if (width != 0) {  // the row buffer of a store without columns has no bytes at all
    std::memcpy(out, source, width * pixel_bytes);
  }
}

Header FileHeader(PixelFormatDescriptor format, const PixelFormatMeta& meta, std::uint64_t count, std::uint64_t width,
                  std::uint64_t height, bool rle) {
  Header header = {};
  header.image_type = static_cast<std::uint8_t>((count == 1 ? kGrey : kTrueColour) | (rle ? kRunLengthFlag : 0));
  header.width = static_cast<std::uint16_t>(width);
  header.height = static_cast<std::uint16_t>(height);
  header.pixel_bits = static_cast<std::uint8_t>(BitsPerPixel(format));
  // Eight alpha bits for every pixel of 32 bits and for grey. 1-5-5-5 with an alpha bit counts that bit, so that it
  // reads back as alpha; without one the top bit is padding, and a reader takes the picture for opaque.
  header.descriptor = count == 1 || header.pixel_bits == 32 ? kEightAlphaBits : 0;
  if (header.pixel_bits == 16 && count == 4 && HasAlpha(meta)) header.descriptor = kOneAlphaBit;
  return header;
}

/// Packs one row; packets never cross rows. Gives the end of what it wrote.
std::uint8_t* EncodeRow(const std::uint8_t* row, std::uint64_t width, std::uint64_t pixel_bytes, std::uint8_t* out) {
  if (width == 0) return out;  // no packet holds no pixels
  const auto same = [&](std::uint64_t a, std::uint64_t b) {
    return std::memcmp(row + a * pixel_bytes, row + b * pixel_bytes, pixel_bytes) == 0;
  };
  const auto put_run = [&](std::uint64_t start, std::uint64_t count) {
    *out++ = static_cast<std::uint8_t>(kRunFlag | (count - 1));
    std::memcpy(out, row + start * pixel_bytes, pixel_bytes);
    out += pixel_bytes;
  };
  const auto put_raw = [&](std::uint64_t start, std::uint64_t count) {
    *out++ = static_cast<std::uint8_t>(count - 1);
    std::memcpy(out, row + start * pixel_bytes, count * pixel_bytes);
    out += count * pixel_bytes;
  };

  bool run = true;
  std::uint64_t start = 0;
  for (std::uint64_t x = 1; x < width; ++x) {
    const std::uint64_t count = x - start;
    if (run && !same(x, x - 1)) {
      put_run(start, count);
      run = false, start = x;
    } else if (!run && same(x, x - 1)) {
      put_raw(start, count);
      run = true, start = x;
    } else if (count == kLongestPacket) {
      run ? put_run(start, count) : put_raw(start, count);
      run = true, start = x;
    }
  }
  run ? put_run(start, width - start) : put_raw(start, width - start);
  return out;
}

}  // namespace

std::shared_ptr<Image> ImageTGA::Create(std::shared_ptr<char> buffer, std::size_t size) {
  return Read(std::move(buffer), size).image;
}

ImageRead ImageTGA::Read(std::shared_ptr<char> buffer, std::size_t size) {
  return raster::CreateDecoded<ImageTGA>(std::move(buffer),
                                         [size](const char* file) { return Decode(bytes::AsBytes(file, size)); });
}

std::shared_ptr<char> ToImageTGA(const SurfaceData* data, std::size_t* size, int flags) {
  const PixelFormatDescriptor format = data->Format();
  PixelFormatMeta meta;
  const bool parsed = !IsCompressed(format) && ParseFormat(format, &meta);
  const std::uint64_t count = parsed ? ChannelCount(meta) : 0;
  const std::uint64_t width = data->Width(), height = data->Height();
  const bool rle = flags & ISF_TARGA_SAVE_RLE;
  const std::uint64_t pixel_bytes = BytesPerPixel(format);
  const std::uint64_t row_bytes = width * pixel_bytes;
  // The run-length encoder needs at most one packet header a pixel.
  const std::uint64_t largest = kHeaderSize + height * (rle ? width * (1 + pixel_bytes) : row_bytes);

  std::shared_ptr<char> file;
  std::vector<std::uint8_t> row;
  try {
    if (parsed && Writable(meta, count) && width <= kLongestSide && height <= kLongestSide) {
      file = raster::NewFile(largest);
      row.resize(rle ? row_bytes : 0);
    }
  } catch (const std::bad_alloc&) {
    file = nullptr;
  }
  if (!file) {
    log::LogError(LogChannel, "Can not convert format %s to tga", ToString(format).c_str());
    return nullptr;
  }

  const auto order = FileOrder(format);
  const Header header = FileHeader(format, meta, count, width, height, rle);
  auto* out = reinterpret_cast<std::uint8_t*>(file.get());
  bytes::Store(out, header);
  std::uint8_t* next = out + kHeaderSize;
  for (std::uint64_t y = height; y-- > 0;) {
    if (!rle) {
      PutRow(raster::Row(*data, y), width, pixel_bytes, order, next);
      next += row_bytes;
    } else {
      PutRow(raster::Row(*data, y), width, pixel_bytes, order, row.data());
      next = EncodeRow(row.data(), width, pixel_bytes, next);
    }
  }
  *size = next - out;
  return file;
}

namespace {

bool IsTgaFile(const char* data, std::size_t size) {
  constexpr std::string_view kFooter{"TRUEVISION-XFILE.\0", 18};
  if (size < kHeaderSize) return false;
  if (Holds(data, size, size - kFooter.size(), kFooter)) return true;
  const auto image_type = static_cast<std::int8_t>(data[2]);
  const auto pixel_depth = static_cast<std::uint8_t>(data[16]);
  const bool known_type = (image_type >= 1 && image_type <= 3) || (image_type >= 9 && image_type <= 11);
  const bool known_depth = pixel_depth == 8 || pixel_depth == 16 || pixel_depth == 24 || pixel_depth == 32;
  return known_type && known_depth;
}

}  // namespace

// clang-format off
constinit const FileFormat kTgaFile = {
    ImageFormat::TGA, "TGA", &IsTgaFile, &ImageTGA::Read, &ToImageTGA, nullptr};
// clang-format on

}  // namespace halvo::image
