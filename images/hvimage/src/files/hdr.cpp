// Radiance picture files: RGBE pixels in flat or run-length encoded scanlines, read as 32-bit floats.
#include "hvimage/image_hdr.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

#include "bytes/reader.h"
#include "files/file_format.h"
#include "hvimage/format_literal.h"
#include "hvimage/half.h"
#include "raster.h"

namespace halvo::image {
namespace {

// Converts between RGBE scanlines and float pixels, in both directions. Reading starts at
// ImageHDR::Read, whose Decode walks the header lines, takes the size from the resolution line,
// and then chooses the flat or the encoded path afresh for each scanline. The reading helpers
// throw Failure, which Read turns into a log line and a refusal. Writing starts at ToImageHDR:
// WritableLayout finds the colours in a pixel, ToRgbe packs them, and EncodeComponent compresses
// each plane where the width allows it. The record at the end joins signature check, reader and
// writer under one format.
constexpr std::string_view kRgbeFormat = "FORMAT=32-bit_rle_rgbe";
constexpr std::uint64_t kPixelBytes = 4;
// A count byte above this is a run of count - 128 equal bytes; one up to and including it is a
// literal of that many bytes. So 131 repeats the next byte three times, while 128 is followed by
// 128 bytes of its own.
constexpr std::uint8_t kRunFlag = 0x80;
// 128 + 127 = 255 is the last count that fits a byte.
constexpr std::uint64_t kLongestRun = 127;
constexpr std::uint64_t kLongestLiteral = 128;
// A run costs two bytes and splits the literal around it, so shorter repeats mostly stay inside
// literals.
constexpr std::uint64_t kShortestRun = 4;
// Other readers take other widths for the older repeat form, so only these are written run-length encoded.
constexpr std::uint64_t kNarrowestEncoded = 8;
// Narrower than what Decode accepts, which is up to 0xFFFF. Within this limit the high byte of the
// width in a scanline's marker stays below 0x80.
constexpr std::uint64_t kWidestEncoded = 0x7FFF;
// Added to the exponent from frexp when writing and taken off again when reading, so that negative
// exponents fit an unsigned byte.
constexpr int kExponentBias = 128;
constexpr int kMantissaBits = 8;

// Thrown while decoding and caught in ImageHDR::Read. The reason is a bare pointer, so it has to
// be a string literal or something else that outlives the throw.
struct Failure {
  const char* reason;  ///< The text of the log line.
  Refusal refusal;
};

void LogFailure(const char* reason) { log::LogError(LogChannel, "Read .hdr file failed. Error message: %s", reason); }

/// 2 to the power of E - 136, indexed by E.
const std::array<float, 256>& ExponentScales() {
  static const std::array<float, 256> scales = [] {
    std::array<float, 256> table = {};
    // Entry 0 is left at zero, so a pixel with exponent 0 decodes to black whatever its other
    // bytes are. Entry 129 is 2^-7, which makes a stored 128 come out as 1.0.
    for (int e = 1; e < 256; ++e) table[e] = std::ldexp(1.0f, e - kExponentBias - kMantissaBits);
    return table;
  }();
  return scales;
}

/// Flat pixels: red, green, blue and exponent, each pixel's four bytes together.
void FlatToFloats(const std::uint8_t* rgbe, std::uint64_t count, float* out) {
  const auto& scales = ExponentScales();
  for (std::uint64_t i = 0; i < count; ++i, rgbe += kPixelBytes, out += 3) {
    const float scale = scales[rgbe[3]];
    out[0] = rgbe[0] * scale, out[1] = rgbe[1] * scale, out[2] = rgbe[2] * scale;
  }
}

/// Encoded pixels: a plane of each component, `count` bytes apart.
void PlanesToFloats(const std::uint8_t* planes, std::uint64_t count, float* out) {
  const auto& scales = ExponentScales();
  const std::uint8_t* red = planes;
  const std::uint8_t* green = planes + count;
  const std::uint8_t* blue = planes + 2 * count;
  const std::uint8_t* exponent = planes + 3 * count;
  for (std::uint64_t i = 0; i < count; ++i, out += 3) {
    // One exponent is shared by the three colours of a pixel, so the planes can only be converted
    // once all four are decoded.
    const float scale = scales[exponent[i]];
    out[0] = red[i] * scale, out[1] = green[i] * scale, out[2] = blue[i] * scale;
  }
}

struct Size {
  std::uint64_t width = 0;
  std::uint64_t height = 0;
};

/// The next word of a line, passing the blanks before it.
std::string_view TakeWord(std::string_view& line) {
  // Both searches give npos when nothing is found; clamping to the line's size turns that into an
  // empty word at the end of the line, which ParseResolution treats as missing.
  const std::size_t start = std::min(line.find_first_not_of(' '), line.size());
  const std::size_t end = std::min(line.find(' ', start), line.size());
  const std::string_view word = line.substr(start, end - start);
  line.remove_prefix(end);
  return word;
}

/// "-Y 2 +X 3": the first number counts the scanlines and the second their pixels, whatever the words say.
std::optional<Size> ParseResolution(std::string_view line) {
  std::array<std::uint64_t, 2> numbers = {};
  for (std::uint64_t& number : numbers) {
    if (TakeWord(line).empty()) return std::nullopt;
    const std::string_view digits = TakeWord(line);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // The whole word has to be a number: a sign, trailing characters, overflow and zero are all
    // refused, so both sides are at least 1 from here on.
    if (error != std::errc() || end != digits.data() + digits.size() || number == 0) return std::nullopt;
  }
  // The order is swapped here: "-Y 2 +X 3" gives a width of 3 and a height of 2.
  return Size{numbers[1], numbers[0]};
}

/// Decodes one component of a run-length scanline into its plane.
void DecodeComponent(bytes::Reader& in, std::uint64_t width, std::uint8_t* out) {
  for (std::uint64_t x = 0; x < width;) {
    const auto count = in.Read<std::uint8_t>();
    if (!count) throw Failure{"unexpected end of file", Refusal::Truncated};
    const bool run = *count > kRunFlag;
    const std::uint64_t length = run ? *count - kRunFlag : *count;
    // A zero length would never advance x and the loop would not end. The upper bound keeps each
    // run or literal inside its own plane; width - x cannot wrap, since x < width here.
    if (length == 0 || length > width - x) throw Failure{"rle scanline error", Refusal::Corrupt};
    if (run) {
      const auto value = in.Read<std::uint8_t>();
      if (!value) throw Failure{"unexpected end of file", Refusal::Truncated};
      std::memset(out + x, *value, length);
    } else {
      const auto values = in.Take(length);
      if (!values) throw Failure{"unexpected end of file", Refusal::Truncated};
      std::memcpy(out + x, values->data(), length);
    }
    x += length;
  }
}

/// The fewest bytes that a scanline can take, flat or encoded.
std::uint64_t ShortestScanline(std::uint64_t width) {
  // The encoded minimum is the 4-byte marker plus two bytes for each run of up to 127, for each of
  // four components. A width of 1000 needs 8 runs, so 4 + 4 * 2 * 8 = 68 bytes against 4000 flat;
  // a width of 1 is shorter flat, 4 against 12.
  const std::uint64_t flat = width * kPixelBytes;
  // The marker has only 16 bits for the width, so wider scanlines can only be flat.
  if (width > 0xFFFF) return flat;
  return std::min(flat, 4 + kPixelBytes * 2 * ((width + kLongestRun - 1) / kLongestRun));
}

Outcome<std::shared_ptr<SurfaceData>> Decode(bytes::View file) {
  bytes::Reader in(file);
  // The first line is passed over without a look at its text; IsHdrFile is what compares the
  // signature.
  if (!in.TakeUntil('\n')) throw Failure{"Invalid Image size", Refusal::Corrupt};
  bool rgbe = false;
  std::optional<std::string_view> line;
  // Header lines are read until one begins like a resolution, such as "-Y". If the file runs out
  // first, line ends up empty and the size is refused below.
  while ((line = in.TakeUntil('\n'))) {
    if (line->size() >= 2 && (line->at(0) == '+' || line->at(0) == '-') && (line->at(1) == 'X' || line->at(1) == 'Y')) {
      break;
    }
    // The format line may stand anywhere before the resolution, and only blanks, tabs or a
    // carriage return may follow it.
    if (line->starts_with(kRgbeFormat) &&
        line->substr(kRgbeFormat.size()).find_first_not_of(" \t\r") == std::string_view::npos) {
      rgbe = true;
    }
  }
  const auto size = line ? ParseResolution(*line) : std::nullopt;
  if (!size) throw Failure{"Invalid Image size", Refusal::Corrupt};
  if (!rgbe) throw Failure{"Unsupported hdr image format", Refusal::NotSupported};
  // Done before the picture is allocated, so a header that claims far more scanlines than the data
  // could hold is refused without reserving memory for them.
  if (!in.Holds(size->height, ShortestScanline(size->width)))
    throw Failure{"unexpected end of file", Refusal::Truncated};

  // The last component named is the first in memory, so each pixel is red, green, blue, the order
  // in which the converters write.
  auto store = raster::NewPicture(size->width, size->height, "B32fG32fR32f"_format);
  if (!store) return Refusal::TooLarge;
  // Room for the four planes of one scanline, reused for every encoded one.
  std::vector<std::uint8_t> scanline(size->width * kPixelBytes);
  // What an encoded scanline begins with: 2, 2 and the width, high byte first. A width of 1000
  // gives 2, 2, 3, 232.
  const std::array<std::uint8_t, 4> encoded = {2, 2, static_cast<std::uint8_t>(size->width >> 8 & 0xFF),
                                               static_cast<std::uint8_t>(size->width & 0xFF)};
  for (std::uint64_t y = 0; y < size->height; ++y) {
    auto* out = reinterpret_cast<float*>(raster::Row(*store, y));
    // Only peeks, because in a flat scanline these bytes are the first pixel and must still be
    // read. The minimum keeps first() within the data near the end of the file.
    const auto start = in.Rest().first(std::min<std::uint64_t>(4, in.Remaining()));
    // The width test matters because the marker above keeps just the low 16 bits: 65544 would
    // otherwise look like 8.
    if (size->width <= 0xFFFF && start.size() == 4 && std::memcmp(start.data(), encoded.data(), 4) == 0) {
      (void)in.Skip(4);
      for (std::uint64_t component = 0; component < kPixelBytes; ++component) {
        DecodeComponent(in, size->width, scanline.data() + component * size->width);
      }
      PlanesToFloats(scanline.data(), size->width, out);
    } else {
      const auto flat = in.Take(size->width * kPixelBytes);
      if (!flat) throw Failure{"unexpected end of file", Refusal::Truncated};
      FlatToFloats(reinterpret_cast<const std::uint8_t*>(flat->data()), size->width, out);
    }
  }
  return store;
}

// Writing.

struct Colour {
  float red = 0, green = 0, blue = 0;
};

/// Where the red, green and blue of a pixel lie, in components; -1 for none.
struct Layout {
  std::uint64_t component_bytes = 0;
  std::uint64_t pixel_bytes = 0;
  int red = -1, green = -1, blue = -1;
};

std::optional<Layout> WritableLayout(PixelFormatDescriptor format) {
  static const PixelFormatDescriptor kWritable[] = {
      "G16fR16f"_format,         "R16fG16f"_format,         "G32fR32f"_format,         "R32fG32f"_format,
      "B16fG16fR16f"_format,     "R16fG16fB16f"_format,     "B32fG32fR32f"_format,     "R32fG32fB32f"_format,
      "A16fB16fG16fR16f"_format, "A16fR16fG16fB16f"_format, "A32fB32fG32fR32f"_format, "A32fR32fG32fB32f"_format,
  };
  PixelFormatMeta meta;
  if (!ParseFormat(format, &meta) || meta.compressed) return std::nullopt;
  const std::uint64_t count = ChannelCount(meta);
  // A lone 16-bit float is accepted whichever channel it is, and is written as grey.
  const bool single_half = count == 1 && meta.components[0].bits == 16 && meta.components[0].isFloat;
  if (!single_half && std::find(std::begin(kWritable), std::end(kWritable), format) == std::end(kWritable)) {
    return std::nullopt;
  }
  Layout layout;
  // The accepted formats have components of equal width, so the first one speaks for all.
  layout.component_bytes = meta.components[0].bits / 8;
  layout.pixel_bytes = layout.component_bytes * count;
  if (single_half) {
    // All three colours read the same component.
    layout.red = layout.green = layout.blue = 0;
    return layout;
  }
  for (std::uint64_t i = 0; i < count; ++i) {
    // Component 0 is the most significant, the last one in memory.
    const int memory_index = static_cast<int>(count - 1 - i);
    // For A16fB16fG16fR16f, R is component 3 and lands at memory index 0. Alpha is dropped, and a
    // colour the format lacks keeps -1.
    switch (meta.components[i].type) {
      case ComponentType::R: layout.red = memory_index; break;
      case ComponentType::G: layout.green = memory_index; break;
      case ComponentType::B: layout.blue = memory_index; break;
      default: break;
    }
  }
  return layout;
}

float ComponentAt(const std::uint8_t* pixel, const Layout& layout, int index) {
  // A colour the format lacks is written as zero, such as blue for G16fR16f.
  if (index < 0) return 0;
  if (layout.component_bytes == 2) return SF16ToFloat(bytes::Load<std::uint16_t>(pixel + 2 * index));
  return bytes::Load<float>(pixel + 4 * index);
}

/// The largest value that RGBE holds: a mantissa of 255 at the highest exponent.
const float kLargestValue = std::ldexp(255.0f, 127 - kMantissaBits);

float Clamped(float value) {
  if (!(value > 0)) return 0;  // negative, zero and NaN
  // Infinity ends here too. The limit has a frexp exponent of 127, stored as 255; 2^127 would need
  // 256, which does not fit the byte.
  return std::min(value, kLargestValue);
}

std::array<std::uint8_t, 4> ToRgbe(Colour colour) {
  colour = {Clamped(colour.red), Clamped(colour.green), Clamped(colour.blue)};
  const float largest = std::max({colour.red, colour.green, colour.blue});
  // Besides turning tiny values black, this keeps a largest of zero out of the division below.
  if (largest < 1e-32f) return {0, 0, 0, 0};
  int exponent = 0;
  const float fraction = std::frexp(largest, &exponent);
  // The fraction lies in [0.5, 1), so the largest colour lands in [128, 256) and fits a byte; the
  // others shrink in proportion and are truncated. For 1.0, 0.5 and 0.25 the scale is 128 and the
  // exponent 1, giving 128, 64, 32 and 129.
  const float scale = fraction * 256.0f / largest;
  return {static_cast<std::uint8_t>(colour.red * scale), static_cast<std::uint8_t>(colour.green * scale),
          static_cast<std::uint8_t>(colour.blue * scale), static_cast<std::uint8_t>(exponent + kExponentBias)};
}

/// One component of a scanline in runs and literals, as the format's reference writer does it.
void EncodeComponent(const std::uint8_t* values, std::uint64_t width, std::vector<std::uint8_t>& out) {
  // Everything before x has been written. Each round emits the bytes up to the next long run and
  // then that run: 7 7 9 9 9 9 9 becomes 130 7 133 9.
  std::uint64_t x = 0;
  while (x < width) {
    // The next run of at least kShortestRun equal bytes.
    std::uint64_t run_start = x, run_length = 0;
    while (run_start < width) {
      run_length = 1;
      while (run_length < kLongestRun && run_start + run_length < width &&
             values[run_start + run_length] == values[run_start]) {
        ++run_length;
      }
      if (run_length >= kShortestRun) break;
      // Skips the whole short repeat, whose bytes will be part of a literal.
      run_start += run_length;
    }
    // No long run is left, so the rest of the scanline goes out below and the final step is
    // skipped.
    if (run_start >= width) run_start = width, run_length = 0;
    // A short run right at the start goes out as a run too.
    if (run_start - x > 1 && run_start - x < kShortestRun) {
      std::uint64_t short_length = 1;
      while (x + short_length < run_start && values[x + short_length] == values[x]) ++short_length;
      // Only when the entire gap is one repeated value; otherwise the literal loop takes it.
      if (short_length == run_start - x) {
        out.push_back(static_cast<std::uint8_t>(kRunFlag + short_length));
        out.push_back(values[x]);
        x = run_start;
      }
    }
    while (x < run_start) {
      // A gap of 300 bytes goes out as literals of 128, 128 and 44.
      const std::uint64_t length = std::min(kLongestLiteral, run_start - x);
      out.push_back(static_cast<std::uint8_t>(length));
      out.insert(out.end(), values + x, values + x + length);
      x += length;
    }
    if (run_length >= kShortestRun) {
      out.push_back(static_cast<std::uint8_t>(kRunFlag + run_length));
      out.push_back(values[run_start]);
      x += run_length;
    }
  }
}

}  // namespace

std::shared_ptr<Image> ImageHDR::Create(std::shared_ptr<char> buffer, std::size_t size) {
  return Read(std::move(buffer), size).image;
}

ImageRead ImageHDR::Read(std::shared_ptr<char> buffer, std::size_t size) {
  return raster::CreateDecoded<ImageHDR>(std::move(buffer),
                                         [size](const char* file) -> Outcome<std::shared_ptr<SurfaceData>> {
                                           // Failure alone is handled here; other exceptions pass
                                           // on to the caller of this function.
                                           try {
                                             return Decode(bytes::AsBytes(file, size));
                                           } catch (const Failure& failure) {
                                             LogFailure(failure.reason);
                                             return failure.refusal;
                                           }
                                         });
}

std::shared_ptr<char> ToImageHDR(const SurfaceData* data, std::size_t* size, int flags) {
  const auto layout = WritableLayout(data->Format());
  // Shared by an unsupported format, a failed copy and exhausted memory, which therefore log the
  // same line.
  const auto refuse = [&] {
    log::LogError(LogChannel, "Can not convert format %s to hdr", ToString(data->Format()).c_str());
    return nullptr;
  };
  if (!layout) return refuse();
  const std::uint64_t width = data->Width(), height = data->Height();
  // Otherwise the pixels are written flat, without markers.
  const bool encoded = flags != ISF_HDR_NOCOMPRESS && width >= kNarrowestEncoded && width <= kWidestEncoded;
  try {
    // The empty line closes the header, and the height comes before the width, as ParseResolution
    // expects.
    const std::string header = "#?RADIANCE\nPRIMARIES=0 0 0 0 0 0 0 0\n" + std::string(kRgbeFormat) + "\n\n-Y " +
                               std::to_string(height) + " +X " + std::to_string(width) + "\n";
    std::vector<std::uint8_t> file(header.begin(), header.end());
    // The flat size, as an estimate; the vector still grows if markers and counts push the encoded
    // data past it.
    file.reserve(header.size() + height * width * kPixelBytes);
    std::vector<std::uint8_t> components(encoded ? width * kPixelBytes : 0);
    for (std::uint64_t y = 0; y < height; ++y) {
      const std::uint8_t* pixel = raster::Row(*data, y);
      for (std::uint64_t x = 0; x < width; ++x, pixel += layout->pixel_bytes) {
        const auto rgbe = ToRgbe({ComponentAt(pixel, *layout, layout->red), ComponentAt(pixel, *layout, layout->green),
                                  ComponentAt(pixel, *layout, layout->blue)});
        if (!encoded) {
          file.insert(file.end(), rgbe.begin(), rgbe.end());
        } else {
          // Spreads the pixel over four planes of width bytes each, since components are encoded
          // one after another.
          for (std::uint64_t c = 0; c < kPixelBytes; ++c) components[c * width + x] = rgbe[c];
        }
      }
      if (encoded) {
        // The same marker that Decode compares against, so it has to come before the four planes
        // of each scanline.
        file.insert(file.end(), {2, 2, static_cast<std::uint8_t>(width >> 8), static_cast<std::uint8_t>(width & 0xFF)});
        for (std::uint64_t c = 0; c < kPixelBytes; ++c) EncodeComponent(&components[c * width], width, file);
      }
    }
    auto result = raster::CopyFile(file, size);
    return result ? result : refuse();
  } catch (const std::bad_alloc&) {
    return refuse();
  }
}

namespace {

// The newline is part of each signature, so the first line must match in full and not merely begin
// this way.
bool IsHdrFile(const char* data, std::size_t size) {
  constexpr std::size_t kShortest = 16;
  if (size < kShortest) return false;
  return Holds(data, size, 0, "#?RADIANCE\n") || Holds(data, size, 0, "#?RGBE\n") ||
         Holds(data, size, 0, "#?AUTOPANO\n");
}

}  // namespace

// clang-format off
constinit const FileFormat kHdrFile = {
    ImageFormat::HDR, "HDR", &IsHdrFile, &ImageHDR::Read, &ToImageHDR, nullptr};
// clang-format on

}  // namespace halvo::image
