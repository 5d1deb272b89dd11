// WebP files through the reader, then through everything that uses what it read.
#include <webp/decode.h>

#include "hvimage/format_literal.h"
#include "hvimage/image_webp.h"
#include "hvimage/pixel_size.h"
#include "reader_driver.h"

namespace halvo::image {
namespace {

/// The header's bound: a few bytes can describe any picture, so beside its fixed part a read may hold the store
/// that the picture's size asks for, when the decoded-size cap lets it be made, and the working copy of four bytes a
/// pixel of a lossless file or of a lossy one's alpha.
std::uint64_t Bound(std::string_view input) {
  constexpr int kLossless = 2;
  const auto* file = reinterpret_cast<const std::uint8_t*>(input.data());
  WebPBitstreamFeatures features;
  std::uint64_t store = 0, copy = 0;
  if (WebPGetFeatures(file, input.size(), &features) == VP8_STATUS_OK && features.width > 0 && features.height > 0) {
    const std::uint64_t width = static_cast<std::uint64_t>(features.width);
    const std::uint64_t height = static_cast<std::uint64_t>(features.height);
    store = BytesTotal(features.has_alpha ? "A8R8G8B8"_format : "R8G8B8"_format, width, height, kFourByteRows);
    if (store <= LargestDecodedImage()) {
      copy = features.format == kLossless || features.has_alpha ? 4 * width * height : 0;
    } else {
      store = 0;
    }
  }
  return ImageWEBP::kReadMemory.For(input.size()) + store + copy;
}

}  // namespace
}  // namespace halvo::image

HALVO_FUZZ_TARGET(input) {
  halvo::image::fuzz::ReadAndUse(&halvo::image::ImageWEBP::Create, &halvo::image::Bound, input);
}
