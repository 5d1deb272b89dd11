/*
 * Presents a stack of slices as one level of a mipmap, with the pixels in a `VolumeData` and a
 * list of surfaces beside it. Size and format queries go to the store, and give zeros or
 * `kNoFormat` when there is none, while the surface count comes from the list. The flips and
 * `Reinterpret` work on the volume itself, and the convert calls leave it as it is.
 */
#pragma once

#include <vector>

#include "hvimage/surface.h"
#include "hvimage/volume_data.h"

namespace halvo::image {

/// A three-dimensional level. It has a surface for each slice if its store is sliceable, and it cannot be resampled.
class HVIMAGE_API Volume final : public Mipmap {
 public:
  static const std::shared_ptr<Volume> Null;

  Volume() = default;
  explicit Volume(std::shared_ptr<VolumeData> data);
  /// Copies the surfaces into one store. Unless they have one size and format, the volume is empty.
  explicit Volume(const std::vector<std::shared_ptr<Surface>>& slices);

  // The store has already added its start offset, so this points at the first pixel and not at the
  // head of the shared buffer.
  char* Buffer() { return data_ ? data_->Buffer() : nullptr; }
  const char* Buffer() const { return data_ ? data_->Buffer() : nullptr; }
  std::uint64_t Size() const { return data_ ? data_->Size() : 0; }
  std::uint64_t BytesPerRow() const { return data_ ? data_->BytesPerRow() : 0; }
  std::uint64_t BytesPerSlice() const { return data_ ? data_->BytesPerSlice() : 0; }
  bool IsSliceable() const { return data_ && data_->IsSliceable(); }

  std::shared_ptr<Volume> VolumeConvertCopy(PixelFormatDescriptor format) const;

  std::shared_ptr<Surface> GetSurface(std::uint64_t index) const override;
  using Mipmap::GetSurface;

  std::uint64_t Width() const override { return data_ ? data_->Width() : 0; }
  std::uint64_t Height() const override { return data_ ? data_->Height() : 0; }
  std::uint64_t Depth() const override { return data_ ? data_->Depth() : 0; }
  std::uint64_t ArrayLength() const override { return 1; }
  // Can differ from `Depth`: a volume whose blocks span slices has a depth but no surfaces.
  std::uint64_t GetSurfaceCount() const override { return surfaces_.size(); }
  MipmapType Type() const override { return MipmapType::Volume; }
  PixelFormatDescriptor Format() const override { return data_ ? data_->Format() : kNoFormat; }

  bool Downgrade(FilterType) override { return false; }
  std::shared_ptr<Mipmap> DowngradeCopy(FilterType) const override { return Mipmap::Null; }
  bool MakeSizePowerOfTwo(FilterType) override { return false; }

  bool FlipVertical() override;
  bool FlipHorizontal() override;
  bool FlipDepth() override;
  bool Reinterpret(PixelFormatDescriptor format) override;
  std::shared_ptr<Mipmap> ConvertCopy(PixelFormatDescriptor format) const override;

 private:
  std::vector<std::shared_ptr<Surface>> surfaces_;
  // Null in a default volume, so each accessor above tests it first.
  std::shared_ptr<VolumeData> data_;
};

}  // namespace halvo::image
