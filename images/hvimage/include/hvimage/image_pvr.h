// PVR texture files, of version 3 and of the older version 2.
// Reading and writing keep no state between calls, so any number of threads may do both at once.
#pragma once

#include <cstddef>
#include <memory>

#include "hvimage/image_texture.h"
#include "hvimage/refusal.h"

namespace halvo::image {

/// A PVR file's levels. The only image that describes its file's header, and that can load part of a chain.
class HVIMAGE_API ImagePVR final : public ImageTexture {
 public:
  /// The reader. Gives `Image::Null` when the header is not understood or a level runs past the end.
  static std::shared_ptr<Image> Create(std::shared_ptr<char> buffer, std::size_t size);
  /// The same, with the reason when it gives no image.
  static ImageRead Read(std::shared_ptr<char> buffer, std::size_t size);
  /// Reads levels `firstMipLevel` up to `endMipLevel` from a buffer that holds, after the header, the data of
  /// `firstMipLevel` on. Fills the header record, which the other reader leaves zero.
  static std::shared_ptr<Image> Create(std::shared_ptr<char> buffer, std::size_t size, const ImageCreateOption& option);
  /// The same, with the reason when it gives no image.
  static ImageRead Read(std::shared_ptr<char> buffer, std::size_t size, const ImageCreateOption& option);

  ImageFormat Format() const override { return ImageFormat::PVR; }
  const ImageFileHeaderInfo* GetImageFileHeaderInfo() const override { return &header_; }

 private:
  ImagePVR(const Description& description, std::shared_ptr<Pyramid> pyramid, const ImageFileHeaderInfo& header)
      : ImageTexture(description, std::move(pyramid)), header_(header) {}

  ImageFileHeaderInfo header_;
};

/// The whole chain as a version 3 file. An empty pointer for a format without a PVR code, and for levels of sizes
/// that do not halve from level 0.
HVIMAGE_API std::shared_ptr<char> ToImagePVR(const Pyramid* pyramid, std::size_t* size);

}  // namespace halvo::image
