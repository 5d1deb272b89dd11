#pragma once

#include <array>
#include <vector>

#include "hvimage/surface_array.h"

namespace halvo::image {

enum class CubeFace : std::int32_t { PositiveX, NegativeX, PositiveY, NegativeY, PositiveZ, NegativeZ };

/// A level of six independent surfaces. It reports the size and format of the first.
///
/// The flips, `Reinterpret` and `MakeSizePowerOfTwo` are tried on every face, so after a failure some may have changed.
class HVIMAGE_API Cube final : public Mipmap {
 public:
  static constexpr std::uint64_t kFaceCount = 6;
  static const std::shared_ptr<Cube> Null;

  /// Shares the surfaces, which may differ in size and format. Logs an error and gives `Null` when one is missing.
  static std::shared_ptr<Cube> Create(std::shared_ptr<Surface> positive_x, std::shared_ptr<Surface> negative_x,
                                      std::shared_ptr<Surface> positive_y, std::shared_ptr<Surface> negative_y,
                                      std::shared_ptr<Surface> positive_z, std::shared_ptr<Surface> negative_z);

  std::shared_ptr<Surface> GetFace(CubeFace face) const { return GetSurface(static_cast<std::uint64_t>(face)); }

  // The faces of the copy lie in one buffer, so they must be of one size.
  std::shared_ptr<Cube> CubeConvertCopy(PixelFormatDescriptor format) const;
  std::shared_ptr<Cube> CubeConvertCopy(const Converter* converter) const;

  std::shared_ptr<Surface> GetSurface(std::uint64_t index) const override;
  using Mipmap::GetSurface;

  std::uint64_t Depth() const override { return 1; }
  std::uint64_t ArrayLength() const override { return 1; }
  std::uint64_t GetSurfaceCount() const override { return kFaceCount; }
  MipmapType Type() const override { return MipmapType::Cube; }

  bool Downgrade(FilterType filter) override;
  std::shared_ptr<Mipmap> DowngradeCopy(FilterType filter) const override;
  bool FlipVertical() override;
  bool FlipHorizontal() override;
  bool Reinterpret(PixelFormatDescriptor format) override;
  bool MakeSizePowerOfTwo(FilterType filter) override;
  std::shared_ptr<Mipmap> ConvertCopy(PixelFormatDescriptor format) const override;

 private:
  using Faces = std::array<std::shared_ptr<Surface>, kFaceCount>;

  explicit Cube(Faces faces) : faces_(std::move(faces)) {}

  static std::shared_ptr<Cube> OverSlices(const std::shared_ptr<VolumeData>& data);
  std::shared_ptr<Cube> HalvedCopy(FilterType filter) const;

  Faces faces_;
};

/// An array whose element 6 * j + k is face k of cube j. `DowngradeCopy` and `ConvertCopy` give a plain `SurfaceArray`.
class HVIMAGE_API CubeArray final : public SurfaceArray, public std::enable_shared_from_this<CubeArray> {
 public:
  CubeArray() = default;
  /// Copies the faces into one store. Unless all are there, of one size and format, logs an error and has no elements.
  explicit CubeArray(const std::vector<std::shared_ptr<Cube>>& cubes);

  MipmapType Type() const override { return MipmapType::CubeArray; }
};

}  // namespace halvo::image
