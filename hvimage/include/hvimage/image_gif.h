// GIF files: the first frame of one.
#pragma once

#include <cstddef>
#include <memory>

#include "hvimage/image_decoded.h"
#include "hvimage/surface_data.h"

namespace halvo::image {

class HVIMAGE_API ImageGIF final : public ImageDecoded {
 public:
  /// The reader. Gives `Image::Null` when the bytes do not decode.
  static std::shared_ptr<Image> Create(std::shared_ptr<char> buffer, std::size_t size);

  explicit ImageGIF(std::shared_ptr<SurfaceData> pixels) : ImageDecoded(std::move(pixels)) {}
  ImageFormat Format() const override { return ImageFormat::GIF; }
};

/// The file, or an empty pointer for a format it cannot write.
HVIMAGE_API std::shared_ptr<char> ToImageGIF(const SurfaceData* data, std::size_t* size);

}  // namespace halvo::image
