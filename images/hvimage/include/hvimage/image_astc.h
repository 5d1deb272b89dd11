// ASTC files: the blocks of one picture or volume behind a 16-byte header.
#pragma once

#include <cstddef>
#include <memory>

#include "hvimage/image_texture.h"
#include "hvimage/refusal.h"

namespace halvo::image {

class HVIMAGE_API ImageASTC final : public ImageTexture {
 public:
  /// The reader. Gives `Image::Null` for a wrong magic, a block size without a format and for blocks that the file
  /// does not hold, also those that a side of 0 still counts.
  static std::shared_ptr<Image> Create(std::shared_ptr<char> buffer, std::size_t size);
  /// The same, with the reason when it gives no image.
  static ImageRead Read(std::shared_ptr<char> buffer, std::size_t size);

  ImageFormat Format() const override { return ImageFormat::ASTC; }

 private:
  using ImageTexture::ImageTexture;
};

}  // namespace halvo::image
