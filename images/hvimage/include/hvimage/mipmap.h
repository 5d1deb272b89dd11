#pragma once

#include <cstdint>
#include <memory>

#include "hvimage/pixel_format.h"
#include "hvimage/sampling.h"

namespace halvo::image {

class Surface;

enum class MipmapType : std::int32_t { Surface, Volume, Cube, SurfaceArray, CubeArray };

/// One level of a texture, of whichever kind. A copy of a level shares its pixels.
///
/// An operation that makes a level gives `Null` when it fails, and one that works in place gives false. A level without
/// pixels has sizes of 0 and no format, and every operation on it fails. Threads may read a level together; changing it
/// needs the caller's exclusion.
class HVIMAGE_API Mipmap {
 public:
  static const std::shared_ptr<Mipmap> Null;

  virtual ~Mipmap();

  virtual std::uint64_t Width() const;
  virtual std::uint64_t Height() const;
  virtual std::uint64_t Depth() const = 0;
  virtual std::uint64_t ArrayLength() const = 0;

  /// A slice, face or element, which shares the level's pixels; `Surface::Null` past the last.
  virtual std::shared_ptr<Surface> GetSurface(std::uint64_t index) const = 0;
  virtual std::uint64_t GetSurfaceCount() const = 0;

  /// Halves each side, rounding down but not below 1. Fails at 1 x 1.
  virtual bool Downgrade(FilterType filter) = 0;
  virtual std::shared_ptr<Mipmap> DowngradeCopy(FilterType filter) const = 0;

  virtual bool FlipVertical() = 0;
  virtual bool FlipHorizontal() = 0;
  virtual bool Reinterpret(PixelFormatDescriptor format) = 0;
  virtual bool FlipDepth();

  virtual MipmapType Type() const = 0;
  virtual bool IsArray() const;

  /// Scales up to the next powers of two. Also false when there is nothing to do.
  virtual bool MakeSizePowerOfTwo(FilterType filter) = 0;
  virtual std::shared_ptr<Mipmap> ConvertCopy(PixelFormatDescriptor format) const = 0;

  virtual PixelFormatDescriptor Format() const;

  std::shared_ptr<Surface> GetSurface() const { return GetSurface(0); }
  bool IsCompressed() const;
  /// 0 counts as a power of two.
  bool IsSizePowerOfTwo() const;
};

}  // namespace halvo::image
