// JPEG files, through libjpeg's interface: grey, colour and CMYK files are read as 8-bit RGB; 16-, 24- and 32-bit RGB
// are written as baseline files.
//
// The library leaves an error through longjmp, which skips destructors. So every call that can fail runs in a step of
// its own whose frame holds nothing that needs destroying, and everything that owns memory lives in its caller.
#include "hvimage/image_jpg.h"

// The library's header needs the types of the C library first.
#include <cstddef>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <vector>

#include "bytes/bytes.h"
#include "files/file_format.h"
#include "format/scanline.h"
#include "hvimage/format_literal.h"
#include "raster.h"

namespace halvo::image {
namespace {

constexpr std::uint64_t kPixelsPerBlock = 64;
// Far more scans than any encoder writes. Each scan of a progressive file passes over all its coefficients, so a file
// of many empty ones would otherwise cost time that grows with the square of its size.
constexpr int kMostScans = 100;

/// The library's error manager, which leaves the failing step through `jump` and prints nothing.
struct ErrorManager {
  jpeg_error_mgr library;
  std::jmp_buf jump;
};

[[noreturn]] void OnError(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1); }

/// The library only warns where the data ends early, which would leave the image incomplete.
void OnMessage(j_common_ptr info, int level) {
  const int code = info->err->msg_code;
  if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)) OnError(info);
}

void OnOutput(j_common_ptr) {}

/// Stops a file whose scans pass `kMostScans`, through the error manager.
void OnProgress(j_common_ptr common) {
  const auto* info = reinterpret_cast<j_decompress_ptr>(common);
  if (info->input_scan_number > kMostScans) OnError(common);
}

void InstallErrorManager(ErrorManager& errors) {
  jpeg_std_error(&errors.library);
  errors.library.error_exit = OnError;
  errors.library.emit_message = OnMessage;
  errors.library.output_message = OnOutput;
}

// Reading.

class Decompressor {
 public:
  Decompressor() {
    InstallErrorManager(errors);
    info.err = &errors.library;
  }
  ~Decompressor() {
    if (created) jpeg_destroy_decompress(&info);
  }
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;

  ErrorManager errors;
  jpeg_decompress_struct info;
  jpeg_progress_mgr progress = {};
  bool created = false;
};

bool ReadHeader(Decompressor& decompressor, const std::uint8_t* file, std::size_t size) {
  jpeg_decompress_struct& info = decompressor.info;
  if (setjmp(decompressor.errors.jump)) return false;
  jpeg_create_decompress(&info);
  decompressor.created = true;
  // Without a backing store, a file whose coefficients would need more memory fails instead.
  info.mem->max_memory_to_use = static_cast<long>(LargestDecodedImage());
  decompressor.progress.progress_monitor = OnProgress;
  info.progress = &decompressor.progress;
  jpeg_mem_src(&info, file, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  jpeg_calc_output_dimensions(&info);
  return true;
}

/// Sets up the decoder, which takes the memory for all the coefficients of a progressive file.
bool Start(Decompressor& decompressor) {
  if (setjmp(decompressor.errors.jump)) return false;
  jpeg_start_decompress(&decompressor.info);
  return true;
}

bool ReadLines(Decompressor& decompressor, SurfaceData* store, std::uint8_t* scratch) {
  jpeg_decompress_struct& info = decompressor.info;
  if (setjmp(decompressor.errors.jump)) return false;
  while (info.output_scanline < info.output_height) {
    std::uint8_t* out = raster::Row(*store, info.output_scanline);
    JSAMPROW row = info.out_color_space == JCS_RGB ? out : scratch;
    jpeg_read_scanlines(&info, &row, 1);
    if (info.out_color_space == JCS_GRAYSCALE) {
      for (JDIMENSION x = 0; x < info.output_width; ++x, out += 3) out[0] = out[1] = out[2] = scratch[x];
    } else if (info.out_color_space == JCS_CMYK) {
      for (JDIMENSION x = 0; x < info.output_width; ++x, out += 3) {
        const std::uint8_t* cmyk = scratch + 4 * x;
        out[0] = static_cast<std::uint8_t>(cmyk[0] * cmyk[3] / 255);
        out[1] = static_cast<std::uint8_t>(cmyk[1] * cmyk[3] / 255);
        out[2] = static_cast<std::uint8_t>(cmyk[2] * cmyk[3] / 255);
      }
    }
  }
  jpeg_finish_decompress(&info);
  return true;
}

bool Readable(const jpeg_decompress_struct& info) {
  switch (info.out_color_space) {
    case JCS_RGB: return info.output_components == 3;
    case JCS_GRAYSCALE: return info.output_components == 1;
    case JCS_CMYK: return info.output_components == 4;
    default: return false;
  }
}

/// Why libjpeg gave up, by the code of its last message.
Refusal ReasonOf(const jpeg_decompress_struct& info) {
  switch (info.err->msg_code) {
    case JERR_INPUT_EMPTY:
    case JERR_INPUT_EOF:
    case JWRN_JPEG_EOF: return Refusal::Truncated;
    case JERR_OUT_OF_MEMORY:
    case JERR_IMAGE_TOO_BIG:
    case JERR_WIDTH_OVERFLOW: return Refusal::TooLarge;
    case JERR_NOT_COMPILED:
    case JERR_ARITH_NOTIMPL:
    case JERR_CONVERSION_NOTIMPL: return Refusal::NotSupported;
  }
  return Refusal::Corrupt;
}

/// The pixels of the MCUs that cover the picture: the decoder's buffers of rows, and of coefficients for a file of
/// many scans, hold whole MCUs across and down.
std::uint64_t PixelsOfWholeMcus(const jpeg_decompress_struct& info) {
  const auto whole = [](std::uint64_t side, std::uint64_t mcu) { return (side + mcu - 1) / mcu * mcu; };
  const std::uint64_t mcu_width = std::uint64_t{DCTSIZE} * std::max(info.max_h_samp_factor, 1);
  const std::uint64_t mcu_height = std::uint64_t{DCTSIZE} * std::max(info.max_v_samp_factor, 1);
  return whole(info.image_width, mcu_width) * whole(info.image_height, mcu_height);
}

Outcome<std::shared_ptr<SurfaceData>> Decode(const std::uint8_t* file, std::size_t size) {
  Decompressor decompressor;
  const jpeg_decompress_struct& info = decompressor.info;
  // A file stopped at the most scans has passed a limit on work.
  const auto refused = [&info] { return info.input_scan_number > kMostScans ? Refusal::TooLarge : ReasonOf(info); };
  if (!ReadHeader(decompressor, file, size)) return refused();
  if (!Readable(info)) return Refusal::NotSupported;
  // Each block of the most finely sampled component takes at least one bit. Tested before the decoder takes memory
  // for the coefficients, as is the cap.
  if (std::uint64_t{info.output_width} * info.output_height / kPixelsPerBlock > std::uint64_t{size} * 8) {
    return Refusal::Truncated;
  }
  // What the decoder takes memory for is whole MCUs, up to 32 x 32 pixels: a file of one row in MCUs of 32 rows
  // costs as much as one of 32 rows. Arithmetic coding can store a block in less than a bit, so the file may still be
  // whole; it would pass the bound.
  if (PixelsOfWholeMcus(info) / kPixelsPerBlock > std::uint64_t{size} * 8) return Refusal::TooLarge;
  if (!raster::WithinCap(BytesTotal("B8G8R8"_format, info.output_width, info.output_height, kFourByteRows))) {
    return Refusal::TooLarge;
  }
  if (!Start(decompressor)) return refused();
  auto store = raster::NewPicture(info.output_width, info.output_height, "B8G8R8"_format);
  if (!store) return Refusal::TooLarge;
  std::vector<std::uint8_t> scratch(std::uint64_t{info.output_width} * info.output_components);
  if (!ReadLines(decompressor, store.get(), scratch.data())) return refused();
  return store;
}

// Writing.

constexpr PixelFormatDescriptor kWritable[] = {
    "B5G6R5"_format,     "R5G6B5"_format,   "A1B5G5R5"_format,   "A1R5G5B5"_format,   "B8G8R8"_format,
    "R8G8B8"_format,     "X8B8G8R8"_format, "A8B8G8R8"_format,   "s_A8B8G8R8"_format, "X8R8G8B8"_format,
    "s_X8R8G8B8"_format, "A8R8G8B8"_format, "s_A8R8G8B8"_format,
};

constexpr int kQualities[][2] = {{128, 95}, {256, 85}, {512, 75}, {1024, 50}, {2048, 25}};
constexpr int kNormalQuality = 75;

int Quality(int flags) {
  for (const auto& [flag, quality] : kQualities) {
    if (flags == flag) return quality;
  }
  return kNormalQuality;
}

class Compressor {
 public:
  Compressor() {
    InstallErrorManager(errors);
    info.err = &errors.library;
  }
  ~Compressor() {
    if (created) jpeg_destroy_compress(&info);
    std::free(output);
  }
  Compressor(const Compressor&) = delete;
  Compressor& operator=(const Compressor&) = delete;

  ErrorManager errors;
  jpeg_compress_struct info;
  bool created = false;
  unsigned char* output = nullptr;
  unsigned long output_size = 0;
};

/// Rows go to the encoder as red, green, blue in memory; the low bits of widened fields stay zero.
bool Compress(Compressor& compressor, const SurfaceData& data, const scanline::Copy& copy, int quality,
              std::uint8_t* row) {
  jpeg_compress_struct& info = compressor.info;
  if (setjmp(compressor.errors.jump)) return false;
  jpeg_create_compress(&info);
  compressor.created = true;
  jpeg_mem_dest(&info, &compressor.output, &compressor.output_size);
  info.image_width = static_cast<JDIMENSION>(data.Width());
  info.image_height = static_cast<JDIMENSION>(data.Height());
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    const std::uint8_t* source = raster::Row(data, info.next_scanline);
    // Rows already in the encoder's order go in as they are.
    JSAMPROW rows[] = {copy.Identity() ? const_cast<std::uint8_t*>(source) : row};
    if (!copy.Identity()) copy.Row(source, row, data.Width());
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  return true;
}

}  // namespace

std::shared_ptr<Image> ImageJPG::Create(std::shared_ptr<char> buffer, std::size_t size) {
  return Read(std::move(buffer), size).image;
}

ImageRead ImageJPG::Read(std::shared_ptr<char> buffer, std::size_t size) {
  return raster::CreateDecoded<ImageJPG>(std::move(buffer), [size](const char* file) {
    return Decode(reinterpret_cast<const std::uint8_t*>(file), size);
  });
}

std::shared_ptr<char> ToImageJPG(const SurfaceData* data, std::size_t* size, int flags) {
  const PixelFormatDescriptor format = data->Format();
  const bool writable = std::find(std::begin(kWritable), std::end(kWritable), format) != std::end(kWritable);
  const auto layout = scanline::LayoutOf(format);
  const auto refuse = [&] {
    log::LogError(LogChannel, "Can not convert format %s to jpg", ToString(format).c_str());
    return nullptr;
  };
  if (!writable || !layout || data->Width() > JPEG_MAX_DIMENSION || data->Height() > JPEG_MAX_DIMENSION)
    return refuse();
  try {
    std::vector<std::uint8_t> row(3 * data->Width());
    Compressor compressor;
    if (!Compress(compressor, *data, scanline::Copy(*layout, scanline::kB8G8R8), Quality(flags), row.data()))
      return refuse();
    *size = compressor.output_size;
    std::shared_ptr<char> file(reinterpret_cast<char*>(compressor.output), std::free);
    compressor.output = nullptr;
    return file;
  } catch (const std::bad_alloc&) {
    return refuse();
  }
}

namespace {

bool IsJpgFile(const char* data, std::size_t size) {
  return size >= 4 && Holds(data, size, 0, "\xff\xd8") && Holds(data, size, size - 2, "\xff\xd9");
}

}  // namespace

// clang-format off
constinit const FileFormat kJpgFile = {
    ImageFormat::JPG, "JPG", &IsJpgFile, &ImageJPG::Read, &ToImageJPG, nullptr};
// clang-format on

}  // namespace halvo::image
