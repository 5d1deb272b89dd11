// WebP files.
// Reading and writing keep no state between calls, so any number of threads may do both at once.
#pragma once

#include <cstddef>
#include <memory>

#include "hvimage/image_decoded.h"
#include "hvimage/refusal.h"
#include "hvimage/surface_data.h"

namespace halvo::image {

/// A still WebP file, decoded to R8G8B8, or A8R8G8B8 when it has alpha.
class HVIMAGE_API ImageWEBP final : public ImageDecoded {
 public:
  /// The reader. Gives `Image::Null` when the bytes do not decode.
  static std::shared_ptr<Image> Create(std::shared_ptr<char> buffer, std::size_t size);
  /// The same, with the reason when it gives no image.
  static ImageRead Read(std::shared_ptr<char> buffer, std::size_t size);

  /// A few bytes of a lossless file can describe any picture, so the store is bounded by the decoded-size cap alone;
  /// the decoder reads all the headers before the store is made. Beside the store, a read takes a working copy of
  /// four bytes a pixel for a lossless file or a lossy one's alpha, and this for either kind: the lossy decoder's rows
  /// of a picture 16383 pixels wide take 4.5 MB.
  static constexpr ReadMemory kReadMemory = {0, 8 << 20};

  explicit ImageWEBP(std::shared_ptr<SurfaceData> pixels) : ImageDecoded(std::move(pixels)) {}
  ImageFormat Format() const override { return ImageFormat::WEBP; }
};

/// The file, or an empty pointer for a format it cannot write. WebP has no save flags: `flags` is not used.
/// A lossy file at quality 80 of B8G8R8, R8G8B8, A8B8G8R8, A8R8G8B8, their sRGB forms, X8B8G8R8 and X8R8G8B8 and
/// s_X8R8G8B8, whose padding byte is written as opaque. Sides are at most 16383 pixels.
HVIMAGE_API std::shared_ptr<char> ToImageWEBP(const SurfaceData* data, std::size_t* size, int flags);

}  // namespace halvo::image
