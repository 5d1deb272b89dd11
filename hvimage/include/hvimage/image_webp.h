// WebP files.
#pragma once

#include <cstddef>
#include <memory>

#include "hvimage/image_decoded.h"
#include "hvimage/surface_data.h"

namespace halvo::image {

class HVIMAGE_API ImageWEBP final : public ImageDecoded {
 public:
  /// The reader. Gives `Image::Null` when the bytes do not decode.
  static std::shared_ptr<Image> Create(std::shared_ptr<char> buffer, std::size_t size);

  explicit ImageWEBP(std::shared_ptr<SurfaceData> pixels) : ImageDecoded(std::move(pixels)) {}
  ImageFormat Format() const override { return ImageFormat::WEBP; }
};

/// The file, or an empty pointer for a format it cannot write. WebP has no save flags: `flags` is not used.
HVIMAGE_API std::shared_ptr<char> ToImageWEBP(const SurfaceData* data, std::size_t* size, int flags);

}  // namespace halvo::image
