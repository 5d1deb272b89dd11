// GIF files: the first frame of one, on an opaque canvas of the logical screen; one frame of at most 256 colours out.
#include "hvimage/image_gif.h"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bytes/reader.h"
#include "files/file_format.h"
#include "hvimage/format_literal.h"
#include "lzw.h"
#include "raster.h"

namespace halvo::image {
namespace {

constexpr std::uint8_t kTablePresent = 0x80;
constexpr std::uint8_t kInterlaced = 0x40;
constexpr std::uint8_t kTableSizeMask = 0x07;
constexpr std::uint8_t kExtensionIntroducer = 0x21;
constexpr std::size_t kScratchBytes = 4096;
constexpr std::uint64_t kLongestSide = 0xFFFF;
constexpr std::size_t kMostColours = 256;
constexpr std::size_t kMostColoursScanned = 1000;
constexpr std::size_t kSubBlockBytes = 255;

/// R, G, B and a fourth byte that is always 0. Entries past those of the file stay black.
using Colour = std::array<std::uint8_t, 4>;
using Palette = std::array<Colour, kMostColours>;

struct Failure {
  std::string reason;  ///< The text of the log line.
  Refusal refusal = Refusal::Corrupt;
};

std::size_t TableEntries(std::uint8_t flags) { return std::size_t{2} << (flags & kTableSizeMask); }

Palette ReadTable(bytes::Reader& in, std::uint8_t flags) {
  const std::size_t entries = TableEntries(flags);
  const auto stored = in.Take(entries * 3);
  if (!stored) throw Failure{"Colour table out of range", Refusal::Truncated};
  Palette palette = {};
  for (std::size_t i = 0; i < entries; ++i) std::memcpy(palette[i].data(), stored->data() + 3 * i, 3);
  return palette;
}

Palette GreyRamp() {
  Palette palette = {};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const auto value = static_cast<std::uint8_t>(i);
    palette[i] = {value, value, value, 0};
  }
  return palette;
}

void SkipSubBlocks(bytes::Reader& in) {
  for (;;) {
    const auto size = in.Read<std::uint8_t>();
    if (!size) throw Failure{"Unexpected end of file", Refusal::Truncated};
    if (*size == 0) return;
    if (!in.Skip(*size)) throw Failure{"Unexpected end of file", Refusal::Truncated};
  }
}

void SkipExtensions(bytes::Reader& in) {
  while (!in.AtEnd() && std::to_integer<std::uint8_t>(in.Rest()[0]) == kExtensionIntroducer) {
    const auto label = bytes::Reader(in.Rest().subspan(1)).Read<std::uint8_t>();
    if (!label) throw Failure{"Unexpected end of file", Refusal::Truncated};
    // The bytes of each kind before its sub-blocks, counted from the introducer.
    std::uint64_t fixed = 2;
    bool sub_blocks = true;
    switch (*label) {
      case 0xF9: fixed = 8, sub_blocks = false; break;  // graphic control
      case 0xFE: fixed = 2; break;                      // comment
      case 0xFF: fixed = 14; break;                     // application
      case 0x01: fixed = 15; break;                     // plain text
    }
    if (!in.Skip(fixed)) throw Failure{"Unexpected end of file", Refusal::Truncated};
    if (sub_blocks) SkipSubBlocks(in);
  }
}

struct Frame {
  std::uint64_t left = 0, top = 0, width = 0, height = 0;
  std::uint8_t flags = 0;
};

/// The frame's row that the `i`th row of the stream holds.
std::uint64_t DisplayRow(std::uint64_t i, std::uint64_t height, bool interlaced) {
  if (!interlaced) return i;
  constexpr std::array<std::pair<std::uint64_t, std::uint64_t>, 4> kPasses = {{{0, 8}, {4, 8}, {2, 4}, {1, 2}}};
  for (const auto& [first, step] : kPasses) {
    const std::uint64_t rows = first < height ? (height - first + step - 1) / step : 0;
    if (i < rows) return first + i * step;
    i -= rows;
  }
  return i;
}

/// The most indices that `bytes` of LZW data can give. The string of the kth code since a clear is at most k long and
/// never longer than the table, and a clear only starts the strings short again, so the data gives most without one.
std::uint64_t MostIndices(std::uint64_t bytes, int minimum_code_size) {
  constexpr std::uint64_t kTableSize = 4096;
  constexpr int kWidestCode = 12;
  std::uint64_t bits = bytes * 8;
  std::uint64_t next_code = (std::uint64_t{1} << minimum_code_size) + 2;
  int width = minimum_code_size + 1;
  std::uint64_t most = 0;
  for (std::uint64_t k = 1; bits >= static_cast<std::uint64_t>(width); ++k) {
    bits -= width;
    most += std::min(k, kTableSize);
    // The first code after a clear defines nothing; then each code defines one string until the table is full.
    if (k == 1 || next_code >= kTableSize) continue;
    if (++next_code == kTableSize) return most + bits / kWidestCode * kTableSize;
    if ((next_code & (next_code - 1)) == 0 && width < kWidestCode) ++width;
  }
  return most;
}

/// The frame's indices, in stream order: no more than its data can give. Those that the data does not reach stay
/// unset.
std::vector<std::uint8_t> DecodeIndices(bytes::Reader& in, std::uint64_t count, std::uint64_t* decoded) {
  const auto minimum_code_size = in.Read<std::uint8_t>();
  if (!minimum_code_size) throw Failure{"Unexpected end of file", Refusal::Truncated};
  if (*minimum_code_size > LzwCodec::kLargestMinimumCodeSize) throw Failure{"Invalid LZW code size"};
  // Every code takes a few bits and gives at most a whole table's worth of bytes, which bounds the frame.
  const std::uint64_t most_codes = in.Remaining() * 8 / (*minimum_code_size + 1);
  if (count / kScratchBytes > most_codes) throw Failure{"Image data out of range", Refusal::TooLarge};
  count = std::min(count, MostIndices(in.Remaining(), *minimum_code_size));

  std::vector<std::uint8_t> indices(count);
  LzwCodec codec;
  codec.Init(*minimum_code_size);
  std::array<std::uint8_t, kScratchBytes> scratch;
  std::uint64_t filled = 0;
  for (;;) {
    const auto size = in.Read<std::uint8_t>();
    if (!size) throw Failure{"Unexpected end of file", Refusal::Truncated};
    if (*size == 0) break;
    const auto block = in.Take(*size);
    if (!block) throw Failure{"Unexpected end of file", Refusal::Truncated};
    if (filled == count || codec.Finished()) continue;
    std::memcpy(codec.PrepareInput(*size), block->data(), *size);
    while (filled < count) {
      std::size_t written = count - filled;
      if (!codec.Decode(indices.data() + filled, &written)) break;
      filled += written;
      if (written > 0) continue;
      // Either the block is used up, or the next string is longer than the room left: then what fits of it counts.
      written = scratch.size();
      if (!codec.Decode(scratch.data(), &written) || written == 0) break;
      const std::uint64_t kept = std::min<std::uint64_t>(written, count - filled);
      std::memcpy(indices.data() + filled, scratch.data(), kept);
      filled += kept;
    }
  }
  *decoded = filled;
  return indices;
}

Outcome<std::shared_ptr<SurfaceData>> Decode(bytes::View file) {
  bytes::Reader in(file);
  if (!in.Match("GIF")) throw Failure{"Not gif image"};
  std::uint8_t version[3];
  std::uint16_t screen_width = 0, screen_height = 0;
  std::uint8_t flags = 0, background = 0, aspect = 0;
  if (!in.ReadInto(version, screen_width, screen_height, flags, background, aspect)) {
    throw Failure{"Unexpected end of file", Refusal::Truncated};
  }

  if (!raster::WithinCap(BytesTotal("B8G8R8"_format, screen_width, screen_height, kFourByteRows))) {
    return Refusal::TooLarge;
  }
  std::optional<Palette> global;
  if (flags & kTablePresent) global = ReadTable(in, flags);

  // Version 87a has no extensions, but files of that version that carry them are common and readers skip them.
  SkipExtensions(in);
  std::uint8_t separator = 0;
  std::uint16_t left = 0, top = 0, width = 0, height = 0;
  Frame frame;
  if (!in.ReadInto(separator, left, top, width, height, frame.flags))
    throw Failure{"Unexpected end of file", Refusal::Truncated};
  frame.left = left, frame.top = top, frame.width = width, frame.height = height;
  if (frame.left + frame.width > screen_width || frame.top + frame.height > screen_height) {
    throw Failure{"Sub image out of range"};
  }
  const Palette palette = frame.flags & kTablePresent ? ReadTable(in, frame.flags) : global ? *global : GreyRamp();
  std::uint64_t decoded = 0;
  const auto indices = DecodeIndices(in, frame.width * frame.height, &decoded);

  // The canvas comes last, once the data has shown that it holds a frame, and only where that frame covers all but
  // a blank of bounded size.
  const std::uint64_t screen = std::uint64_t{screen_width} * screen_height;
  if ((screen - decoded) * 3 > kMostBlankBytes)
    throw Failure{"Logical screen larger than its data can paint", Refusal::TooLarge};
  auto canvas = global ? raster::NewPicture(screen_width, screen_height, "B8G8R8"_format)
                       : raster::NewBlankPicture(screen_width, screen_height, "B8G8R8"_format);
  if (!canvas) return Refusal::TooLarge;
  if (global) {
    const Colour colour = (*global)[background];
    std::uint8_t* first = raster::Row(*canvas, 0);
    for (std::uint64_t x = 0; x < screen_width; ++x) std::memcpy(first + 3 * x, colour.data(), 3);
    for (std::uint64_t y = 1; y < screen_height; ++y) std::memcpy(raster::Row(*canvas, y), first, 3 * screen_width);
  }

  for (std::uint64_t i = 0; i < frame.height; ++i) {
    const std::uint64_t y = DisplayRow(i, frame.height, frame.flags & kInterlaced);
    std::uint8_t* pixel = raster::Row(*canvas, frame.top + y) + 3 * frame.left;
    const std::uint64_t start = i * frame.width;
    const std::uint64_t end = std::min(start + frame.width, decoded);
    // Four bytes a pixel, the fourth overwritten by the next one, except for the last pixel of a row.
    std::uint64_t k = start;
    for (; k + 1 < end; ++k, pixel += 3) std::memcpy(pixel, palette[indices[k]].data(), 4);
    if (k < end) std::memcpy(pixel, palette[indices[k]].data(), 3);
  }
  return canvas;
}

// Writing.

/// Whether the format is one of those written, and whether its first byte in memory is blue.
std::optional<bool> BlueFirst(PixelFormatDescriptor format) {
  if (format == "B8G8R8"_format || format == "A8B8G8R8"_format || format == "s_A8B8G8R8"_format) return false;
  if (format == "R8G8B8"_format || format == "X8R8G8B8"_format || format == "s_X8R8G8B8"_format ||
      format == "A8R8G8B8"_format || format == "s_A8R8G8B8"_format) {
    return true;
  }
  return std::nullopt;
}

/// The distinct colours in order of first appearance, and each pixel's index among them.
struct Indexed {
  std::vector<Colour> colours;
  std::vector<std::uint8_t> indices;
};

Indexed IndexColours(const SurfaceData& data) {
  const std::uint64_t pixel_bytes = BytesPerPixel(data.Format());
  Indexed result;
  result.indices.resize(data.Width() * data.Height());
  std::map<Colour, std::size_t> known;
  std::uint8_t* index = result.indices.data();
  for (std::uint64_t y = 0; y < data.Height(); ++y) {
    const std::uint8_t* pixel = raster::Row(data, y);
    for (std::uint64_t x = 0; x < data.Width(); ++x, pixel += pixel_bytes) {
      const Colour colour = {pixel[0], pixel[1], pixel[2], 0};
      auto [found, added] = known.try_emplace(colour, result.colours.size());
      if (added) {
        result.colours.push_back(colour);
        if (result.colours.size() > kMostColoursScanned) throw Failure{"Color palette overflow  > 1000"};
      }
      *index++ = static_cast<std::uint8_t>(found->second);
    }
  }
  if (result.colours.size() > kMostColours) {
    throw Failure{"Color palette overflow " + std::to_string(result.colours.size())};
  }
  return result;
}

/// The index stream in sub-blocks of 255 bytes, each behind its size, and the block terminator.
std::vector<std::uint8_t> EncodeIndices(const std::vector<std::uint8_t>& indices, std::uint64_t width) {
  LzwCodec codec;
  codec.Init(8);
  codec.BeginEncode();
  std::vector<std::uint8_t> stream;
  for (std::uint64_t start = 0; start < indices.size(); start += width) {
    std::memcpy(codec.PrepareInput(width), &indices[start], width);
    // Each symbol gives at most two codes of 12 bits.
    const std::size_t offset = stream.size();
    std::size_t room = 3 * width + 8;
    stream.resize(offset + room);
    codec.Encode(&stream[offset], &room);
    stream.resize(offset + room);
  }
  std::array<std::uint8_t, 8> closing;
  const std::size_t closing_size = codec.FinishEncode(closing.data());
  stream.insert(stream.end(), closing.begin(), closing.begin() + closing_size);

  std::vector<std::uint8_t> blocks;
  blocks.reserve(stream.size() + stream.size() / kSubBlockBytes + 2);
  for (std::size_t start = 0; start < stream.size(); start += kSubBlockBytes) {
    const std::size_t size = std::min(kSubBlockBytes, stream.size() - start);
    blocks.push_back(static_cast<std::uint8_t>(size));
    blocks.insert(blocks.end(), stream.begin() + start, stream.begin() + start + size);
  }
  blocks.push_back(0);
  return blocks;
}

void PutTable(std::vector<std::uint8_t>& file, const Palette& palette) {
  for (const Colour& colour : palette) file.insert(file.end(), colour.begin(), colour.begin() + 3);
}

void PutWord(std::vector<std::uint8_t>& file, std::uint64_t value) {
  file.push_back(static_cast<std::uint8_t>(value));
  file.push_back(static_cast<std::uint8_t>(value >> 8));
}

}  // namespace

std::shared_ptr<Image> ImageGIF::Create(std::shared_ptr<char> buffer, std::size_t size) {
  return Read(std::move(buffer), size).image;
}

ImageRead ImageGIF::Read(std::shared_ptr<char> buffer, std::size_t size) {
  return raster::CreateDecoded<ImageGIF>(
      std::move(buffer), [size](const char* file) -> Outcome<std::shared_ptr<SurfaceData>> {
        try {
          return Decode(bytes::AsBytes(file, size));
        } catch (const Failure& failure) {
          log::LogError(LogChannel, "Can not load gif image. ERROE: %s", failure.reason.c_str());
          return failure.refusal;
        }
      });
}

std::shared_ptr<char> ToImageGIF(const SurfaceData* data, std::size_t* size) {
  const PixelFormatDescriptor format = data->Format();
  const auto blue_first = BlueFirst(format);
  if (!blue_first || data->Width() > kLongestSide || data->Height() > kLongestSide) {
    log::LogError(LogChannel, "Can not convert format %s to gif", ToString(format).c_str());
    return nullptr;
  }
  try {
    const Indexed indexed = IndexColours(*data);
    Palette palette = {};
    std::copy(indexed.colours.begin(), indexed.colours.end(), palette.begin());
    if (*blue_first) {
      for (Colour& colour : palette) std::swap(colour[0], colour[2]);
    }
    const std::vector<std::uint8_t> blocks = EncodeIndices(indexed.indices, data->Width());

    std::vector<std::uint8_t> file = {'G', 'I', 'F', '8', '9', 'a'};
    file.reserve(1570 + blocks.size());
    PutWord(file, data->Width());
    PutWord(file, data->Height());
    file.insert(file.end(), {0xF7, 0, 0});
    PutTable(file, palette);
    file.insert(file.end(), {0x21, 0xF9, 0x04, 0x00, 0x05, 0x00, 0x00, 0x00});
    file.insert(file.end(), {0x2C, 0, 0, 0, 0});
    PutWord(file, data->Width());
    PutWord(file, data->Height());
    file.push_back(0x87);
    PutTable(file, palette);
    file.push_back(8);
    file.insert(file.end(), blocks.begin(), blocks.end());
    file.push_back(0x3B);
    auto result = raster::CopyFile(file, size);
    if (!result) throw std::bad_alloc();
    return result;
  } catch (const Failure& failure) {
    log::LogError(LogChannel, "Can not convert format %s to gif. ERROR: %s", ToString(format).c_str(),
                  failure.reason.c_str());
  } catch (const std::bad_alloc&) {
    log::LogError(LogChannel, "Can not convert format %s to gif. ERROR: %s", ToString(format).c_str(), "out of memory");
  }
  return nullptr;
}

namespace {

bool IsGifFile(const char* data, std::size_t size) { return size >= 4 && Holds(data, size, 0, "GIF"); }

}  // namespace

// clang-format off
constinit const FileFormat kGifFile = {
    ImageFormat::GIF, "GIF", &IsGifFile, &ImageGIF::Read, &WithoutFlags<&ToImageGIF>, nullptr};
// clang-format on

}  // namespace halvo::image
