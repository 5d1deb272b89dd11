/*
 * Answers for the size and format of a level by asking its first surface, and gives zero or no
 * format when there is none.
 */
#include "hvimage/mipmap.h"

#include "hvimage/surface.h"
#include "surface/layout.h"

namespace halvo::image {

constinit const std::shared_ptr<Mipmap> Mipmap::Null;

Mipmap::~Mipmap() = default;

std::uint64_t Mipmap::Width() const {
  const std::shared_ptr<Surface> first = GetSurface();
  return first ? first->Width() : 0;
}

std::uint64_t Mipmap::Height() const {
  const std::shared_ptr<Surface> first = GetSurface();
  return first ? first->Height() : 0;
}

PixelFormatDescriptor Mipmap::Format() const {
  const std::shared_ptr<Surface> first = GetSurface();
  return first ? first->Format() : kNoFormat;
}

// Refused by default; SurfaceArray brings its own version, which flips the volume store.
bool Mipmap::FlipDepth() { return false; }
bool Mipmap::IsArray() const { return Type() == MipmapType::SurfaceArray || Type() == MipmapType::CubeArray; }
bool Mipmap::IsCompressed() const { return image::IsCompressed(Format()); }

// IsPowerOfTwo accepts 0, so the zero width and height of a level without a surface do not make
// this false.
bool Mipmap::IsSizePowerOfTwo() const {
  return IsPowerOfTwo(Width()) && IsPowerOfTwo(Height()) && IsPowerOfTwo(Depth());
}

}  // namespace halvo::image
