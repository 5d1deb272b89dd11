// PNG files, through libpng. Every colour type and depth is read; 8- and 16-bit grey, grey and alpha, RGB and RGBA
// are written, other formats being converted first.
//
// libpng leaves an error through longjmp, which skips destructors. So every call that can fail runs in a step of its
// own whose frame holds nothing that needs destroying, and everything that owns memory lives in its caller.
#include "hvimage/image_png.h"

#include <emmintrin.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bytes/reader.h"
#include "files/file_format.h"
#include "hvimage/format_literal.h"
#include "raster.h"

namespace halvo::image {
namespace {

constexpr std::size_t kSignatureBytes = 8;
// deflate gives at most this many bytes for each byte it takes, which bounds the pixels of a file.
constexpr std::uint64_t kLargestInflation = 1032;
// libpng's own defaults for the sides, and a smaller count of the ancillary chunks that it keeps, such as texts.
constexpr png_uint_32 kLongestSide = 1000000;
constexpr png_uint_32 kMostKeptChunks = 128;
// No chunk that libpng holds whole, nor what a compressed one inflates to, may pass the file's own size or the floor,
// whichever is more, nor libpng's default ceiling.
constexpr png_alloc_size_t kChunkFloor = 1 << 20;
constexpr png_alloc_size_t kLargestChunk = 8000000;
constexpr double kScreenGamma = 2.2;
constexpr int kLevelMask = 0xF;
constexpr int kFilteredStrategy = 1;
constexpr int kDefaultStrategy = 0;

void OnError(png_structp png, png_const_charp message) {
  log::LogError(LogChannel, "PNG Error: %s", message);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp message) { log::Log(LogChannel, 0, "PNG Warning: %s", message); }

// Reading.

void OnRead(png_structp png, png_bytep out, std::size_t count) {
  auto* cursor = static_cast<bytes::Reader*>(png_get_io_ptr(png));
  const auto taken = cursor->Take(count);
  if (!taken) {
    // Used up, so that the reader can tell a file that ends early from one that libpng finds damaged.
    (void)cursor->Skip(cursor->Remaining());
    png_error(png, "Read error: invalid or corrupted PNG file");
  }
  std::memcpy(out, taken->data(), count);
}

class ReadStructs {
 public:
  ReadStructs() {
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (png) info = png_create_info_struct(png);
  }
  ~ReadStructs() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
  ReadStructs(const ReadStructs&) = delete;
  ReadStructs& operator=(const ReadStructs&) = delete;

  png_structp png = nullptr;
  png_infop info = nullptr;
};

// What the reader asks libpng to do to the rows.
constexpr unsigned kExpandGrey = 1 << 0;
constexpr unsigned kTransparencyToAlpha = 1 << 1;
constexpr unsigned kGreyToRgb = 1 << 2;
constexpr unsigned kBgr = 1 << 3;
constexpr unsigned kSwap = 1 << 4;
constexpr unsigned kPacking = 1 << 5;
constexpr unsigned kPaletteToRgb = 1 << 6;

struct Choice {
  PixelFormatDescriptor format = kNoFormat;
  unsigned transforms = 0;
};

Choice ChooseFormat(int colour_type, int depth, bool transparency) {
  const unsigned alpha = transparency ? kTransparencyToAlpha : 0;
  switch (colour_type) {
    case PNG_COLOR_TYPE_GRAY:
      if (transparency && depth < 8) return {"A8L8"_format, kExpandGrey | alpha};
      if (depth == 1) return {"A1"_format};
      if (depth == 2) return {"A2"_format};
      if (depth == 4) return {"A4"_format};
      if (depth == 8) return {transparency ? "A8L8"_format : "A8"_format, alpha};
      if (transparency) return {"A16R16G16B16"_format, alpha | kGreyToRgb | kBgr | kSwap};
      return {"R16"_format, kSwap};
    case PNG_COLOR_TYPE_RGB:
      if (depth == 8) return {transparency ? "A8R8G8B8"_format : "R8G8B8"_format, alpha | kBgr};
      return {transparency ? "A16R16G16B16"_format : "R16G16B16"_format, alpha | kSwap | kBgr};
    case PNG_COLOR_TYPE_PALETTE:
      return {transparency ? "A8R8G8B8"_format : "R8G8B8"_format,
              alpha | kPaletteToRgb | kBgr | (depth < 8 ? kPacking : 0)};
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      if (depth == 8) return {"A8L8"_format};
      return {"A16R16G16B16"_format, kGreyToRgb | kSwap | kBgr};
    case PNG_COLOR_TYPE_RGB_ALPHA:
      return {depth == 8 ? "A8R8G8B8"_format : "A16R16G16B16"_format, kBgr | (depth == 16 ? kSwap : 0)};
  }
  return {};
}

/// Whether every chunk up to the end lies whole in the file. libpng takes memory for the whole of a chunk such as a
/// text before it reads it, whatever its length says.
bool ChunksFit(bytes::Reader in) {
  constexpr std::uint32_t kEnd = 0x49454E44;  // "IEND"
  constexpr std::uint64_t kCheckSumBytes = 4;
  for (;;) {
    const auto length = in.ReadBig<std::uint32_t>();
    const auto type = in.ReadBig<std::uint32_t>();
    if (!length || !type || !in.Skip(std::uint64_t{*length} + kCheckSumBytes)) return false;
    if (*type == kEnd) return true;
  }
}

/// Keeps what libpng allocates for the file's chunks within what the file holds.
void SetLimits(png_structp png, std::size_t file_size) {
  png_set_user_limits(png, kLongestSide, kLongestSide);
  png_set_chunk_cache_max(png, kMostKeptChunks);
  png_set_chunk_malloc_max(png, std::min(std::max<png_alloc_size_t>(file_size, kChunkFloor), kLargestChunk));
}

bool ReadHeader(png_structp png, png_infop info, bytes::Reader* cursor) {
  if (setjmp(png_jmpbuf(png))) return false;
  SetLimits(png, cursor->Remaining() + kSignatureBytes);
  png_set_read_fn(png, cursor, OnRead);
  png_set_sig_bytes(png, kSignatureBytes);
  png_read_info(png, info);
  return true;
}

bool ApplyTransforms(png_structp png, png_infop info, unsigned transforms) {
  if (setjmp(png_jmpbuf(png))) return false;
  if (transforms & kExpandGrey) png_set_expand_gray_1_2_4_to_8(png);
  if (transforms & kPacking) png_set_packing(png);
  if (transforms & kPaletteToRgb) png_set_palette_to_rgb(png);
  if (transforms & kTransparencyToAlpha) png_set_tRNS_to_alpha(png);
  if (transforms & kGreyToRgb) png_set_gray_to_rgb(png);
  if (transforms & kBgr) png_set_bgr(png);
  if (transforms & kSwap) png_set_swap(png);
  double file_gamma = 0;
  if (png_get_gAMA(png, info, &file_gamma)) png_set_gamma(png, kScreenGamma, file_gamma);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  return true;
}

// Red and blue trade places in 8-bit pixels of three or four bytes: a few vector steps for sixteen bytes where the
// library's own order transform takes a handful of steps a pixel, which is most of what a read costs beyond it.

constexpr std::size_t kVectorBytes = sizeof(__m128i);
constexpr std::size_t kSpanBytes = 3 * kVectorBytes;  // Sixteen pixels of three bytes, which start and end whole.

/// The bytes of a span of three-byte pixels whose place in the pixel is `place`, in the vector `which` of the span.
__m128i PlaceMask(std::size_t which, std::size_t place) {
  alignas(kVectorBytes) std::uint8_t mask[kVectorBytes];
  for (std::size_t i = 0; i < kVectorBytes; ++i) mask[i] = (which * kVectorBytes + i) % 3 == place ? 0xFF : 0;
  return _mm_load_si128(reinterpret_cast<const __m128i*>(mask));
}

void SwapRedAndBlue3(std::uint8_t* row, std::size_t width) {
  static const __m128i kFirst[3] = {PlaceMask(0, 0), PlaceMask(1, 0), PlaceMask(2, 0)};
  static const __m128i kMiddle[3] = {PlaceMask(0, 1), PlaceMask(1, 1), PlaceMask(2, 1)};
  static const __m128i kLast[3] = {PlaceMask(0, 2), PlaceMask(1, 2), PlaceMask(2, 2)};
  const std::size_t bytes = 3 * width;
  std::size_t at = 0;
  for (; at + kSpanBytes <= bytes; at += kSpanBytes) {
    auto* const span = reinterpret_cast<__m128i*>(row + at);
    const __m128i a = _mm_loadu_si128(span), b = _mm_loadu_si128(span + 1), c = _mm_loadu_si128(span + 2);
    // Each first byte of a pixel takes the byte two further on, each last byte the one two before.
    const __m128i later[3] = {_mm_or_si128(_mm_srli_si128(a, 2), _mm_slli_si128(b, 14)),
                              _mm_or_si128(_mm_srli_si128(b, 2), _mm_slli_si128(c, 14)), _mm_srli_si128(c, 2)};
    const __m128i earlier[3] = {_mm_slli_si128(a, 2), _mm_or_si128(_mm_slli_si128(b, 2), _mm_srli_si128(a, 14)),
                                _mm_or_si128(_mm_slli_si128(c, 2), _mm_srli_si128(b, 14))};
    const __m128i whole[3] = {a, b, c};
    for (std::size_t i = 0; i < 3; ++i) {
      _mm_storeu_si128(
          span + i, _mm_or_si128(_mm_or_si128(_mm_and_si128(later[i], kFirst[i]), _mm_and_si128(whole[i], kMiddle[i])),
                                 _mm_and_si128(earlier[i], kLast[i])));
    }
  }
  for (; at < bytes; at += 3) std::swap(row[at], row[at + 2]);
}

void SwapRedAndBlue4(std::uint8_t* row, std::size_t width) {
  const __m128i kGreenAndAlpha = _mm_set1_epi32(static_cast<int>(0xFF00FF00u)), kLow = _mm_set1_epi32(0xFF);
  const std::size_t bytes = 4 * width;
  std::size_t at = 0;
  for (; at + kVectorBytes <= bytes; at += kVectorBytes) {
    auto* const pixels = reinterpret_cast<__m128i*>(row + at);
    const __m128i v = _mm_loadu_si128(pixels);
    const __m128i red_and_blue =
        _mm_or_si128(_mm_and_si128(_mm_srli_epi32(v, 16), kLow), _mm_slli_epi32(_mm_and_si128(v, kLow), 16));
    _mm_storeu_si128(pixels, _mm_or_si128(_mm_and_si128(v, kGreenAndAlpha), red_and_blue));
  }
  for (; at < bytes; at += 4) std::swap(row[at], row[at + 2]);
}

/// How the rows come out of the library in red-first order and are put in the store's: by the reader, or not at all.
using Reorder = void (*)(std::uint8_t* row, std::size_t width);

Reorder ReorderFor(PixelFormatDescriptor format) {
  if (format == "R8G8B8"_format) return SwapRedAndBlue3;
  if (format == "A8R8G8B8"_format) return SwapRedAndBlue4;
  return nullptr;
}

/// The rows in the order of `png_read_image`; a row of a file without interlacing is put in order while it is still
/// in the cache, and those of an interlaced one after the last pass.
bool ReadRows(png_structp png, png_infop info, png_bytepp rows, Reorder reorder) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_benign_errors(png, 1);
  const int passes = png_set_interlace_handling(png);
  const png_uint_32 height = png_get_image_height(png, info), width = png_get_image_width(png, info);
  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 y = 0; y < height; ++y) {
      png_read_row(png, rows[y], nullptr);
      if (reorder && passes == 1) reorder(rows[y], width);
    }
  }
  if (reorder && passes > 1) {
    for (png_uint_32 y = 0; y < height; ++y) reorder(rows[y], width);
  }
  png_read_end(png, info);
  return true;
}

Outcome<std::shared_ptr<SurfaceData>> Decode(const std::uint8_t* file, std::size_t size) {
  if (size < kSignatureBytes || png_sig_cmp(file, 0, kSignatureBytes) != 0) return Refusal::Corrupt;
  ReadStructs structs;
  if (!structs.info) return Refusal::TooLarge;
  bytes::Reader cursor(bytes::AsBytes(file + kSignatureBytes, size - kSignatureBytes));
  if (!ChunksFit(cursor)) {
    log::LogError(LogChannel, "PNG Error: %s", "Read error: invalid or corrupted PNG file");
    return Refusal::Truncated;
  }
  const auto failed = [&cursor] { return cursor.AtEnd() ? Refusal::Truncated : Refusal::Corrupt; };
  if (!ReadHeader(structs.png, structs.info, &cursor)) return failed();

  const png_uint_32 width = png_get_image_width(structs.png, structs.info);
  const png_uint_32 height = png_get_image_height(structs.png, structs.info);
  const int depth = png_get_bit_depth(structs.png, structs.info);
  const bool transparency = png_get_valid(structs.png, structs.info, PNG_INFO_tRNS);
  const Choice choice = ChooseFormat(png_get_color_type(structs.png, structs.info), depth, transparency);
  if (choice.format == kNoFormat) {
    log::LogError(LogChannel, "PNG Error: %s", "Unsupport PNG format.");
    return Refusal::NotSupported;
  }
  // The rows as the file stores them, each behind its filter byte, have to come out of the bytes that are left.
  const std::uint64_t stored_row = (std::uint64_t{width} * png_get_channels(structs.png, structs.info) * depth + 7) / 8;
  if (height * (stored_row + 1) / kLargestInflation > cursor.Remaining()) {
    log::LogError(LogChannel, "PNG Error: %s", "Read error: invalid or corrupted PNG file");
    return Refusal::Truncated;
  }
  // The 8-bit pixels come red first from the library and are put in the store's order by the reader.
  const Reorder reorder = choice.transforms & kBgr ? ReorderFor(choice.format) : nullptr;
  if (!ApplyTransforms(structs.png, structs.info, reorder ? choice.transforms & ~kBgr : choice.transforms)) {
    return failed();
  }

  auto store = raster::NewPicture(width, height, choice.format);
  if (!store) return Refusal::TooLarge;
  std::vector<png_bytep> rows(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = raster::Row(*store, y);
  if (!ReadRows(structs.png, structs.info, rows.data(), reorder)) return failed();
  return store;
}

// Writing.

struct WriteBuffer {
  char* data = nullptr;
  std::size_t capacity = 0;
  std::size_t length = 0;
};

void OnWrite(png_structp png, png_bytep bytes, std::size_t count) {
  auto* buffer = static_cast<WriteBuffer*>(png_get_io_ptr(png));
  if (count > buffer->capacity - buffer->length) {
    const std::size_t capacity = std::max(buffer->capacity * 2, buffer->length + count);
    char* grown = static_cast<char*>(std::realloc(buffer->data, capacity));
    if (!grown) png_error(png, "Write error: memory reallocate failed!");
    buffer->data = grown;
    buffer->capacity = capacity;
  }
  std::memcpy(buffer->data + buffer->length, bytes, count);
  buffer->length += count;
}

void OnFlush(png_structp) {}

class WriteStructs {
 public:
  WriteStructs() {
    png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (png) info = png_create_info_struct(png);
  }
  ~WriteStructs() { png_destroy_write_struct(&png, info ? &info : nullptr); }
  WriteStructs(const WriteStructs&) = delete;
  WriteStructs& operator=(const WriteStructs&) = delete;

  png_structp png = nullptr;
  png_infop info = nullptr;
};

struct Target {
  PixelFormatDescriptor format;
  int colour_type;
  int depth;
  bool bgr;
};

constexpr Target kTargets[] = {
    {"A8"_format, PNG_COLOR_TYPE_GRAY, 8, false},
    {"A16"_format, PNG_COLOR_TYPE_GRAY, 16, false},
    {"A8L8"_format, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false},
    {"R8G8B8"_format, PNG_COLOR_TYPE_RGB, 8, true},
    {"R16G16B16"_format, PNG_COLOR_TYPE_RGB, 16, true},
    {"A8R8G8B8"_format, PNG_COLOR_TYPE_RGB_ALPHA, 8, true},
    {"A16R16G16B16"_format, PNG_COLOR_TYPE_RGB_ALPHA, 16, true},
};

struct Pixels {
  const char* buffer = nullptr;
  std::uint64_t bytes_per_row = 0;
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  const Target* target = nullptr;
};

bool WriteFile(png_structp png, png_infop info, WriteBuffer* buffer, const Pixels& pixels, int flags) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, buffer, OnWrite, OnFlush);
  const int level = flags & kLevelMask;
  if (level >= 1 && level <= 9) {
    png_set_compression_level(png, level);
  } else if (flags & ISF_PNG_Z_NO_COMPRESSION) {
    png_set_compression_level(png, 0);
  }
  if (pixels.target->depth > 8) {
    png_set_compression_strategy(png, kFilteredStrategy);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE | PNG_FILTER_SUB | PNG_FILTER_PAETH);
  } else {
    png_set_compression_strategy(png, kDefaultStrategy);
  }
  const bool interlaced = flags & ISF_PNG_INTERLACED;
  png_set_IHDR(png, info, static_cast<png_uint_32>(pixels.width), static_cast<png_uint_32>(pixels.height),
               pixels.target->depth, pixels.target->colour_type, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  png_write_info(png, info);
  if (pixels.target->depth == 16) png_set_swap(png);
  if (pixels.target->bgr) png_set_bgr(png);
  const int passes = interlaced ? png_set_interlace_handling(png) : 1;
  for (int pass = 0; pass < passes; ++pass) {
    for (std::uint64_t y = 0; y < pixels.height; ++y) {
      png_write_row(png, reinterpret_cast<png_const_bytep>(pixels.buffer + y * pixels.bytes_per_row));
    }
  }
  png_write_end(png, info);
  return true;
}

/// The format that the file gets, and whether the pixels have to be converted to it rather than merely relabelled.
std::pair<PixelFormatDescriptor, bool> ChooseTarget(const PixelFormatMeta& meta, PixelFormatDescriptor format) {
  std::uint64_t deepest = 0;
  for (const ComponentMeta& component : meta.components) deepest = std::max(deepest, component.bits);
  const auto convert_unless = [&](PixelFormatDescriptor target) { return std::pair(target, format != target); };
  switch (ChannelCount(meta)) {
    case 1:
      if (deepest == 8) return {"A8"_format, false};
      if (deepest < 8) return convert_unless("A8"_format);
      // Half floats are brought to integers first, and their bits then written as they are.
      if (deepest == 16)
        return meta.components[0].isFloat ? std::pair("R16"_format, true) : std::pair("A16"_format, false);
      return convert_unless("A16"_format);
    case 2:
      if (deepest == 8) return {"A8L8"_format, false};
      return convert_unless("A8L8"_format);
    case 3: return convert_unless(deepest <= 8 ? "R8G8B8"_format : "R16G16B16"_format);
    case 4: return convert_unless(deepest <= 8 ? "A8R8G8B8"_format : "A16R16G16B16"_format);
  }
  return {kNoFormat, false};
}

const Target* FindTarget(PixelFormatDescriptor format) {
  for (const Target& target : kTargets) {
    if (target.format == format) return &target;
  }
  return nullptr;
}

}  // namespace

std::shared_ptr<Image> ImagePNG::Create(std::shared_ptr<char> buffer, std::size_t size) {
  return Read(std::move(buffer), size).image;
}

ImageRead ImagePNG::Read(std::shared_ptr<char> buffer, std::size_t size) {
  return raster::CreateDecoded<ImagePNG>(std::move(buffer), [size](const char* file) {
    return Decode(reinterpret_cast<const std::uint8_t*>(file), size);
  });
}

std::shared_ptr<char> ToImagePNG(const SurfaceData* data, std::size_t* size, int flags) {
  // sRGB pixels are written as they are: the file says nothing of their curve.
  const PixelFormatDescriptor format = SetSRGB(data->Format(), false);
  PixelFormatMeta meta;
  if (IsCompressed(format) || !ParseFormat(format, &meta)) return nullptr;
  const auto [target_format, convert] = ChooseTarget(meta, format);
  if (target_format == kNoFormat) return nullptr;

  Pixels pixels = {data->Buffer(), data->BytesPerRow(), data->Width(), data->Height(), nullptr};
  std::shared_ptr<SurfaceData> converted;
  if (convert) {
    SurfaceDataNakedMemory source(const_cast<char*>(data->Buffer()), format, data->Width(), data->Height(),
                                  data->BytesPerRow());
    converted = source.ConvertCopy(target_format);
    if (!converted) return nullptr;
    pixels.buffer = converted->Buffer();
    pixels.bytes_per_row = converted->BytesPerRow();
  }
  // A half float converted to R16 is written as grey.
  pixels.target = FindTarget(target_format == "R16"_format ? "A16"_format : target_format);
  if (!pixels.target || pixels.width > PNG_UINT_31_MAX || pixels.height > PNG_UINT_31_MAX) return nullptr;

  WriteBuffer buffer;
  buffer.capacity = pixels.height * pixels.bytes_per_row + 8;
  buffer.data = static_cast<char*>(std::malloc(buffer.capacity));
  if (!buffer.data) {
    log::LogError(LogChannel, "Failed alloc size %d for writing png!", static_cast<int>(buffer.capacity));
    return nullptr;
  }
  bool written = false;
  {
    WriteStructs structs;
    written = structs.info && WriteFile(structs.png, structs.info, &buffer, pixels, flags);
  }
  if (!written) {
    std::free(buffer.data);
    return nullptr;
  }
  if (buffer.length < buffer.capacity) {
    if (char* shrunk = static_cast<char*>(std::realloc(buffer.data, std::max<std::size_t>(buffer.length, 1)))) {
      buffer.data = shrunk;
    }
  }
  *size = buffer.length;
  return std::shared_ptr<char>(buffer.data, std::free);
}

namespace {

bool IsPngFile(const char* data, std::size_t size) {
  constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n";
  return Holds(data, size, 0, kSignature);
}

}  // namespace

// clang-format off
constinit const FileFormat kPngFile = {
    ImageFormat::PNG, "PNG", &IsPngFile, &ImagePNG::Read, &ToImagePNG, nullptr};
// clang-format on

}  // namespace halvo::image
