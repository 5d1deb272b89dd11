// Version 1.1 texture files of the Khronos group.
// Reading and writing keep no state between calls, so any number of threads may do both at once.
#pragma once

#include <cstddef>
#include <memory>

#include "hvimage/image_texture.h"
#include "hvimage/refusal.h"

namespace halvo::image {

/// A KTX file's levels, and the separate alpha plane that the engine's tools store among the file's keys.
class HVIMAGE_API ImageKTX final : public ImageTexture {
 public:
  /// The reader. Gives `Image::Null` when the header is not understood or an entry or level runs past the end.
  static std::shared_ptr<Image> Create(std::shared_ptr<char> buffer, std::size_t size);
  /// The same, with the reason when it gives no image.
  static ImageRead Read(std::shared_ptr<char> buffer, std::size_t size);

  /// With `alpha`, the alpha plane, or `Pyramid::Null` without one.
  std::shared_ptr<Pyramid> CreatePyramid(bool alpha) override;
  bool HasSeparateAlpha() const override { return alpha_ != nullptr; }
  ImageFormat Format() const override { return ImageFormat::KTX; }

 private:
  ImageKTX(const Description& description, std::shared_ptr<Pyramid> pyramid, std::shared_ptr<Pyramid> alpha)
      : ImageTexture(description, std::move(pyramid)), alpha_(std::move(alpha)) {}

  std::shared_ptr<Pyramid> alpha_;
};

/// Surfaces or cubes, level by level. An empty pointer for other kinds of level, for a format without an OpenGL
/// code, and for levels of sizes that do not halve from level 0.
HVIMAGE_API std::shared_ptr<char> ToImageKTX(const Pyramid* pyramid, std::size_t* size);

}  // namespace halvo::image
