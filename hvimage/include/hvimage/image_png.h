// PNG files.
#pragma once

#include <cstddef>
#include <memory>

#include "hvimage/image_decoded.h"
#include "hvimage/surface_data.h"

namespace halvo::image {

// A compression level, to which INTERLACED may be added.
HVIMAGE_API extern const int ISF_PNG_DEFAULT;
HVIMAGE_API extern const int ISF_PNG_Z_BEST_SPEED;
HVIMAGE_API extern const int ISF_PNG_Z_DEFAULT_COMPRESSION;
HVIMAGE_API extern const int ISF_PNG_Z_BEST_COMPRESSION;
HVIMAGE_API extern const int ISF_PNG_Z_NO_COMPRESSION;
HVIMAGE_API extern const int ISF_PNG_INTERLACED;

class HVIMAGE_API ImagePNG final : public ImageDecoded {
 public:
  /// The reader. Gives `Image::Null` when the bytes do not decode.
  static std::shared_ptr<Image> Create(std::shared_ptr<char> buffer, std::size_t size);

  explicit ImagePNG(std::shared_ptr<SurfaceData> pixels) : ImageDecoded(std::move(pixels)) {}
  ImageFormat Format() const override { return ImageFormat::PNG; }
};

/// The file, or an empty pointer for a format it cannot write. Its bytes are released with free.
HVIMAGE_API std::shared_ptr<char> ToImagePNG(const SurfaceData* data, std::size_t* size, int flags);

}  // namespace halvo::image
