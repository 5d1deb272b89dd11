// What the readers that decode a file into pixels of their own have in common.
#pragma once

#include <cstdint>
#include <memory>

#include "hvimage/image.h"
#include "hvimage/surface_data.h"

namespace halvo::image {

/// The biggest store that a decoding reader makes: 256 MiB, such as 8192 x 8192 four-byte pixels. A file that asks
/// for more, or for more pixels than its bytes can encode, gives `Image::Null`.
inline constexpr std::uint64_t kLargestDecodedImage = std::uint64_t{1} << 28;

/// One picture, decoded into a store of its own whose first row is the top one. The image keeps nothing of the file.
///
/// Immutable once made: threads may use it together. Each `CreatePyramid(false)` wraps the store into a new surface,
/// so all the pyramids share its pixels; `CreatePyramid(true)` gives `Pyramid::Null`.
class HVIMAGE_API ImageDecoded : public Image {
 public:
  std::shared_ptr<Pyramid> CreatePyramid(bool alpha) override;
  MipmapType Type() const override;
  bool IsArray() const override { return false; }
  bool HasSeparateAlpha() const override { return false; }
  std::size_t Width() const override { return pixels_->Width(); }
  std::size_t Height() const override { return pixels_->Height(); }

  const std::shared_ptr<SurfaceData>& Pixels() const { return pixels_; }

 protected:
  /// `pixels` is not null.
  explicit ImageDecoded(std::shared_ptr<SurfaceData> pixels) : pixels_(std::move(pixels)) {}

 private:
  std::shared_ptr<SurfaceData> pixels_;
};

}  // namespace halvo::image
