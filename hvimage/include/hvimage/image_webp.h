// WebP files.
#pragma once

#include <cstddef>
#include <memory>

#include "hvimage/image.h"
#include "hvimage/surface_data.h"

namespace halvo::image {

class HVIMAGE_API ImageWEBP : public Image {
 public:
  /// The reader. Gives `Image::Null` when the bytes do not decode.
  static std::shared_ptr<Image> Create(std::shared_ptr<char> buffer, std::size_t size);
};

/// The file, or an empty pointer for a format it cannot write. WebP has no save flags: `flags` is not used.
HVIMAGE_API std::shared_ptr<char> ToImageWEBP(const SurfaceData* data, std::size_t* size, int flags);

}  // namespace halvo::image
