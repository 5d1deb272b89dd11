// DirectDraw Surface files.
// Reading and writing keep no state between calls, so any number of threads may do both at once.
#pragma once

#include <cstddef>
#include <memory>

#include "hvimage/image_texture.h"
#include "hvimage/refusal.h"
#include "hvimage/surface_data.h"

namespace halvo::image {

/// A DDS file's levels. A cube array is refused.
class HVIMAGE_API ImageDDS final : public ImageTexture {
 public:
  /// The reader. Gives `Image::Null` when the header is not understood or a level runs past the end.
  static std::shared_ptr<Image> Create(std::shared_ptr<char> buffer, std::size_t size);
  /// The same, with the reason when it gives no image.
  static ImageRead Read(std::shared_ptr<char> buffer, std::size_t size);

  ImageFormat Format() const override { return ImageFormat::DDS; }

 private:
  using ImageTexture::ImageTexture;
};

/// The whole chain, faces and elements included. An empty pointer for a format or a kind of level the file cannot
/// hold, and for levels of sizes that do not halve from level 0.
HVIMAGE_API std::shared_ptr<char> ToImageDDS(const Pyramid* pyramid, std::size_t* size);
/// One uncompressed store, described by its masks.
HVIMAGE_API std::shared_ptr<char> ToImageDDS(const SurfaceData* data, std::size_t* size);

}  // namespace halvo::image
