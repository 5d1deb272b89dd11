// WebP files, through libwebp: still files are read as 8-bit BGR or BGRA, and 24- and 32-bit surfaces are written
// lossy at quality 80.
#include "hvimage/image_webp.h"

#include <webp/decode.h>
#include <webp/encode.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bytes/bytes.h"
#include "files/file_format.h"
#include "format/scanline.h"
#include "hvimage/format_literal.h"
#include "raster.h"

namespace halvo::image {
namespace {

constexpr std::uint64_t kLongestSide = 16383;
constexpr float kQuality = 80.0f;

struct Failure {
  const char* reason;
};

/// Frees the decoder's output, if it made any, on every way out.
class DecoderConfig {
 public:
  DecoderConfig() : ready_(WebPInitDecoderConfig(&config)) {}
  ~DecoderConfig() { WebPFreeDecBuffer(&config.output); }
  DecoderConfig(const DecoderConfig&) = delete;
  DecoderConfig& operator=(const DecoderConfig&) = delete;

  bool Ready() const { return ready_; }

  WebPDecoderConfig config;

 private:
  bool ready_;
};

constexpr std::size_t kRiffHeaderBytes = 8;

/// The decoder wants more data also when a chunk is too small for what it must hold; the file is cut short only
/// when it is shorter than its container says.
Refusal ReasonOf(VP8StatusCode status, const std::uint8_t* file, std::size_t size) {
  switch (status) {
    case VP8_STATUS_NOT_ENOUGH_DATA:
      if (size >= kRiffHeaderBytes && size - kRiffHeaderBytes >= bytes::Load<std::uint32_t>(file + 4)) {
        return Refusal::Corrupt;
      }
      return Refusal::Truncated;
    case VP8_STATUS_UNSUPPORTED_FEATURE: return Refusal::NotSupported;
    case VP8_STATUS_OUT_OF_MEMORY: return Refusal::TooLarge;
    default: return Refusal::Corrupt;
  }
}

/// Why the decoder refuses the headers of the picture, which a file must hold whole before the store is made for it,
/// or `Refusal::None`: a first decode into an output of no bytes stops there, with the one status that good headers
/// give.
Refusal HeadersRefusal(const std::uint8_t* file, std::size_t size, bool alpha) {
  DecoderConfig probe;
  if (!probe.Ready()) return Refusal::NotSupported;
  std::uint8_t none = 0;
  probe.config.output.colorspace = alpha ? MODE_BGRA : MODE_BGR;
  probe.config.output.is_external_memory = 1;
  probe.config.output.u.RGBA.rgba = &none;
  probe.config.output.u.RGBA.stride = 0;
  probe.config.output.u.RGBA.size = 0;
  const VP8StatusCode status = WebPDecode(file, size, &probe.config);
  return status == VP8_STATUS_INVALID_PARAM ? Refusal::None : ReasonOf(status, file, size);
}

Outcome<std::shared_ptr<SurfaceData>> Decode(const std::uint8_t* file, std::size_t size) {
  DecoderConfig decoder;
  if (!decoder.Ready()) return Refusal::NotSupported;
  WebPDecoderConfig& config = decoder.config;
  const VP8StatusCode features = WebPGetFeatures(file, size, &config.input);
  if (features != VP8_STATUS_OK) return ReasonOf(features, file, size);

  if (const Refusal refusal = HeadersRefusal(file, size, config.input.has_alpha); refusal != Refusal::None) {
    return refusal;
  }

  const bool alpha = config.input.has_alpha;
  auto store = raster::NewPicture(config.input.width, config.input.height, alpha ? "A8R8G8B8"_format : "R8G8B8"_format);
  if (!store) return Refusal::TooLarge;
  // Straight into the store, which lies in the order that the decoder writes.
  config.output.colorspace = alpha ? MODE_BGRA : MODE_BGR;
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = reinterpret_cast<std::uint8_t*>(store->Buffer());
  config.output.u.RGBA.stride = static_cast<int>(store->BytesPerRow());
  config.output.u.RGBA.size = store->Size();
  config.options.use_threads = 1;
  const VP8StatusCode decoded = WebPDecode(file, size, &config);
  if (decoded != VP8_STATUS_OK) return ReasonOf(decoded, file, size);
  return store;
}

using Encoder = std::size_t (*)(const std::uint8_t*, int, int, int, float, std::uint8_t**);

constexpr PixelFormatDescriptor kWritable[] = {
    "B8G8R8"_format,   "R8G8B8"_format,     "X8B8G8R8"_format, "A8B8G8R8"_format,   "s_A8B8G8R8"_format,
    "X8R8G8B8"_format, "s_X8R8G8B8"_format, "A8R8G8B8"_format, "s_A8R8G8B8"_format,
};

/// The encoder that reads pixels of `layout`, by the byte that holds red.
Encoder EncoderFor(const scanline::Layout& layout) {
  const bool red_first = layout.ByteOf(scanline::Channel::R) == 0;
  if (layout.bytes == 3) return red_first ? WebPEncodeRGB : WebPEncodeBGR;
  return red_first ? WebPEncodeRGBA : WebPEncodeBGRA;
}

/// A copy of the pixels in `layout`, without the rows' padding.
std::vector<std::uint8_t> Copied(const SurfaceData& data, const scanline::Copy& copy, const scanline::Layout& layout) {
  const std::uint64_t row_bytes = data.Width() * layout.bytes;
  std::vector<std::uint8_t> pixels(row_bytes * data.Height());
  for (std::uint64_t y = 0; y < data.Height(); ++y)
    copy.Row(raster::Row(data, y), pixels.data() + y * row_bytes, data.Width());
  return pixels;
}

std::shared_ptr<char> Encode(const SurfaceData& data, std::size_t* size) {
  if (data.Width() > kLongestSide || data.Height() > kLongestSide) throw Failure{"Too large"};
  const auto layout = scanline::LayoutOf(data.Format());
  if (std::find(std::begin(kWritable), std::end(kWritable), data.Format()) == std::end(kWritable) || !layout) {
    throw Failure{"Failed to encode image"};
  }

  // A padding byte goes to the encoder as opaque alpha, so that the picture does not vanish.
  const scanline::Layout encoded_layout = layout->Opaque();
  const scanline::Copy copy(*layout, encoded_layout);
  const auto* pixels = reinterpret_cast<const std::uint8_t*>(data.Buffer());
  auto stride = static_cast<int>(data.BytesPerRow());
  std::vector<std::uint8_t> copied;
  if (!copy.Identity()) {
    copied = Copied(data, copy, encoded_layout);
    pixels = copied.data();
    stride = static_cast<int>(encoded_layout.bytes * data.Width());
  }
  std::uint8_t* encoded = nullptr;
  const std::size_t length = EncoderFor(encoded_layout)(pixels, static_cast<int>(data.Width()),
                                                        static_cast<int>(data.Height()), stride, kQuality, &encoded);
  std::shared_ptr<std::uint8_t> owned(encoded, WebPFree);
  if (length == 0) throw Failure{"Failed to encode image"};
  auto file = raster::CopyFile({encoded, length}, size);
  if (!file) throw std::bad_alloc();
  return file;
}

}  // namespace

std::shared_ptr<Image> ImageWEBP::Create(std::shared_ptr<char> buffer, std::size_t size) {
  return Read(std::move(buffer), size).image;
}

ImageRead ImageWEBP::Read(std::shared_ptr<char> buffer, std::size_t size) {
  return raster::CreateDecoded<ImageWEBP>(std::move(buffer), [size](const char* file) {
    return Decode(reinterpret_cast<const std::uint8_t*>(file), size);
  });
}

std::shared_ptr<char> ToImageWEBP(const SurfaceData* data, std::size_t* size, int) {
  try {
    return Encode(*data, size);
  } catch (const Failure& failure) {
    log::LogError(LogChannel, "Can not convert format %s to webp. ERROR: %s", ToString(data->Format()).c_str(),
                  failure.reason);
  } catch (const std::bad_alloc&) {
    log::LogError(LogChannel, "Can not convert format %s to webp. ERROR: %s", ToString(data->Format()).c_str(),
                  "out of memory");
  }
  return nullptr;
}

namespace {

bool IsWebpFile(const char* data, std::size_t size) {
  return size >= 12 && Holds(data, size, 0, "RIFF") && Holds(data, size, 8, "WEBP");
}

}  // namespace

// clang-format off
constinit const FileFormat kWebpFile = {
    ImageFormat::WEBP, "WEBP", &IsWebpFile, &ImageWEBP::Read, &ToImageWEBP, nullptr};
// clang-format on

}  // namespace halvo::image
