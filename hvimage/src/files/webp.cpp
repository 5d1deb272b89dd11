// WebP files, through libwebp: still files are read as 8-bit BGR or BGRA, and 24- and 32-bit surfaces are written
// lossy at quality 80.
#include "hvimage/image_webp.h"

#include <webp/decode.h>
#include <webp/encode.h>

#include <string>
#include <vector>

#include "bytes/bytes.h"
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

struct Writable {
  PixelFormatDescriptor format;
  Encoder encoder;
  bool opaque;  ///< whether the fourth byte is padding rather than alpha
};

const Writable kWritable[] = {
    {"B8G8R8"_format, WebPEncodeRGB, false},      {"R8G8B8"_format, WebPEncodeBGR, false},
    {"X8B8G8R8"_format, WebPEncodeRGBA, true},    {"A8B8G8R8"_format, WebPEncodeRGBA, false},
    {"s_A8B8G8R8"_format, WebPEncodeRGBA, false}, {"X8R8G8B8"_format, WebPEncodeBGRA, true},
    {"s_X8R8G8B8"_format, WebPEncodeBGRA, true},  {"A8R8G8B8"_format, WebPEncodeBGRA, false},
    {"s_A8R8G8B8"_format, WebPEncodeBGRA, false},
};

/// A copy of four-byte pixels whose padding byte says opaque, so that the picture does not vanish.
std::vector<std::uint8_t> Opaque(const SurfaceData& data) {
  std::vector<std::uint8_t> pixels(data.Width() * data.Height() * 4);
  std::uint8_t* out = pixels.data();
  for (std::uint64_t y = 0; y < data.Height(); ++y) {
    const std::uint8_t* row = raster::Row(data, y);
    for (std::uint64_t x = 0; x < data.Width(); ++x, out += 4, row += 4) {
      std::memcpy(out, row, 3);
      out[3] = 0xFF;
    }
  }
  return pixels;
}

std::shared_ptr<char> Encode(const SurfaceData& data, std::size_t* size) {
  if (data.Width() > kLongestSide || data.Height() > kLongestSide) throw Failure{"Too large"};
  const Writable* writable = nullptr;
  for (const Writable& candidate : kWritable) {
    if (candidate.format == data.Format()) writable = &candidate;
  }
  if (!writable) throw Failure{"Failed to encode image"};

  const auto* pixels = reinterpret_cast<const std::uint8_t*>(data.Buffer());
  auto stride = static_cast<int>(data.BytesPerRow());
  std::vector<std::uint8_t> opaque;
  if (writable->opaque) {
    opaque = Opaque(data);
    pixels = opaque.data();
    stride = static_cast<int>(4 * data.Width());
  }
  std::uint8_t* encoded = nullptr;
  const std::size_t length = writable->encoder(pixels, static_cast<int>(data.Width()), static_cast<int>(data.Height()),
                                               stride, kQuality, &encoded);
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

}  // namespace halvo::image
