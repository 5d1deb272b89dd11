#pragma once

#include <vector>

#include "hvimage/cube.h"
#include "hvimage/image.h"

namespace halvo::image {

/// The levels of a chain that halves these sizes until all are 1.
HVIMAGE_API std::uint32_t CalcCompleteMipCount(std::uint32_t width, std::uint32_t height);
HVIMAGE_API std::uint32_t CalcCompleteMipCount(std::uint32_t width, std::uint32_t height, std::uint32_t depth);

/// A whole texture: its levels from the largest down, their row order and a palette if they need one.
///
/// It shares its levels with whoever else holds them, copies included. A level may be missing (`Mipmap::Null`):
/// `MakeComplete` fills the gap, while flipping, relabelling and converting fail. Failures and threads are as for
/// `Mipmap`, except that an operation in place which one level refuses may have changed the others.
class HVIMAGE_API Pyramid {
 public:
  static const std::shared_ptr<Pyramid> Null;

  // Neither checks that the levels belong together.
  static std::shared_ptr<Pyramid> Make(std::shared_ptr<Mipmap> level, ImageOrigin origin);
  static std::shared_ptr<Pyramid> Make(std::vector<std::shared_ptr<Mipmap>> levels, ImageOrigin origin);

  std::uint64_t LevelsCurrent() const { return levels_.size(); }
  std::uint64_t LevelsComplete() const;
  bool IsComplete() const { return LevelsCurrent() == LevelsComplete(); }

  // Null past the last level.
  std::shared_ptr<Mipmap> GetMipmap(std::uint64_t level) const;
  std::shared_ptr<Mipmap> GetBaseMipmap() const { return GetMipmap(0); }
  std::shared_ptr<Surface> GetSurface(std::uint64_t level, std::uint64_t index = 0) const;

  // Those of level 0, or zero values without one.
  std::uint64_t Width() const;
  std::uint64_t Height() const;
  std::uint64_t Depth() const;
  std::uint64_t ArrayLength() const;
  bool IsArray() const;
  MipmapType Type() const;
  PixelFormatDescriptor Format() const;

  ImageOrigin Origin() const { return origin_; }
  void SetOrigin(ImageOrigin origin) { origin_ = origin; }
  const std::shared_ptr<SurfaceData>& GetPalette() const { return palette_; }
  void SetPalette(std::shared_ptr<SurfaceData> palette) { palette_ = std::move(palette); }

  /// Unless the number of levels is right already, makes each missing one from the one above and drops the surplus.
  /// A failure changes nothing.
  bool MakeComplete(FilterType filter);
  /// Passes over the levels that have nothing to do.
  bool MakeSizePowerOfTwo(FilterType filter);
  bool Reinterpret(PixelFormatDescriptor format);
  bool FlipHorizontal();
  /// Turns the origin over as well, so the picture stays the same.
  bool FlipVertical();
  /// Drops the largest levels. Fails when none would be left.
  bool Skip(std::uint64_t count);

  /// One face of each level of a cube texture, shared. The result has the origin `Top` and no palette.
  std::shared_ptr<Pyramid> Face(CubeFace face) const;
  /// The result has the same origin and no palette.
  std::shared_ptr<Pyramid> ConvertCopy(PixelFormatDescriptor format) const;

  /// The whole chain as a DDS, KTX or PVR file. For those formats when their writer refuses a chain of one plain
  /// surface, and for every other format, the first surface of level 0 as `SurfaceData::ToImage` writes it; an
  /// empty pointer without one, and for a chain of those formats that the first surface does not hold whole.
  std::shared_ptr<char> ToImage(ImageFormat format, std::uint64_t* size, int flags) const;

 private:
  Pyramid(std::vector<std::shared_ptr<Mipmap>> levels, ImageOrigin origin)
      : levels_(std::move(levels)), origin_(origin) {}

  bool HasGap() const;

  std::vector<std::shared_ptr<Mipmap>> levels_;
  ImageOrigin origin_;
  std::shared_ptr<SurfaceData> palette_;
};

}  // namespace halvo::image
