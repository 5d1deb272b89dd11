// What the readers of texture containers have in common.
#pragma once

#include <cstdint>
#include <memory>

#include "hvimage/image.h"
#include "hvimage/image_decoded.h"
#include "hvimage/pixel_format.h"

namespace halvo::image {

/// An image whose levels view the file's bytes in place, so it keeps a share of them; nothing is decoded.
///
/// Immutable once made: threads may use it together. `CreatePyramid(false)` gives the same pyramid each time, so a
/// caller that changes it changes it for every other holder.
class HVIMAGE_API ImageTexture : public Image {
 public:
  /// A read decodes nothing: it takes the levels, faces and layers that view the file, a few hundred bytes each, and
  /// each views at least one byte of it.
  static constexpr ReadMemory kReadMemory = {512, 64 << 10};

  /// The header's description of the file. `depth` is at least 1.
  struct Description {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint64_t depth = 1;
    bool is_array = false;
    PixelFormatDescriptor format = kNoFormat;
    MipmapType type{};
  };

  std::shared_ptr<Pyramid> CreatePyramid(bool alpha) override;
  MipmapType Type() const override { return description_.type; }
  bool IsArray() const override { return description_.is_array; }
  bool HasSeparateAlpha() const override { return false; }
  std::size_t Width() const override { return description_.width; }
  std::size_t Height() const override { return description_.height; }
  ImageOrigin Origin() const override;

  std::uint64_t Depth() const { return description_.depth; }
  PixelFormatDescriptor PixelFormat() const { return description_.format; }

 protected:
  ImageTexture(const Description& description, std::shared_ptr<Pyramid> pyramid);

  const std::shared_ptr<Pyramid>& Levels() const { return pyramid_; }

 private:
  Description description_;
  std::shared_ptr<Pyramid> pyramid_;
};

}  // namespace halvo::image
