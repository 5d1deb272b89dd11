#pragma once

#include <algorithm>
#include <vector>

#include "hvimage/surface.h"
#include "hvimage/volume_data.h"

namespace halvo::image {

/// What a level of several like levels can answer from its elements alone.
template <class Element>
class HVIMAGE_API Array : public Mipmap {
 public:
  std::uint64_t Count() const { return elements_.size(); }
  /// The index must be below `Count`.
  const std::shared_ptr<Element>& At(std::uint64_t index) const { return elements_[index]; }
  const std::shared_ptr<Element>& operator[](std::uint64_t index) const { return At(index); }

  std::uint64_t Depth() const override { return elements_.empty() ? 0 : At(0)->Depth(); }
  std::uint64_t ArrayLength() const override { return Count(); }
  std::uint64_t GetSurfaceCount() const override { return elements_.empty() ? 0 : Count() * At(0)->GetSurfaceCount(); }

  std::shared_ptr<Surface> GetSurface(std::uint64_t index) const override {
    if (index >= GetSurfaceCount()) return Surface::Null;
    const std::uint64_t per_element = At(0)->GetSurfaceCount();
    return At(index / per_element)->GetSurface(index % per_element);
  }
  using Mipmap::GetSurface;

  bool Reinterpret(PixelFormatDescriptor format) override {
    const auto relabel = [format](const std::shared_ptr<Element>& element) { return element->Reinterpret(format); };
    return !elements_.empty() && std::all_of(elements_.begin(), elements_.end(), relabel);
  }

 protected:
  std::vector<std::shared_ptr<Element>> elements_;
};

/// An array texture, whose elements are the slices of one store.
class HVIMAGE_API SurfaceArray : public Array<Surface> {
 public:
  static const std::shared_ptr<SurfaceArray> Null;

  SurfaceArray() = default;
  /// Without a sliceable store, logs an error and has no elements.
  explicit SurfaceArray(std::shared_ptr<VolumeData> data);
  /// Copies the surfaces into one store. Unless they have one size and format, logs the same error.
  explicit SurfaceArray(const std::vector<std::shared_ptr<Surface>>& elements);

  char* Buffer() { return data_ ? data_->Buffer() : nullptr; }
  const char* Buffer() const { return data_ ? data_->Buffer() : nullptr; }
  std::uint64_t Size() const { return data_ ? data_->Size() : 0; }
  std::uint64_t BytesPerRow() const { return data_ ? data_->BytesPerRow() : 0; }
  std::uint64_t BytesPerSlice() const { return data_ ? data_->BytesPerSlice() : 0; }

  std::shared_ptr<SurfaceArray> SurfaceArrayConvertCopy(PixelFormatDescriptor format) const;

  MipmapType Type() const override { return MipmapType::SurfaceArray; }

  bool Downgrade(FilterType filter) override;
  std::shared_ptr<Mipmap> DowngradeCopy(FilterType filter) const override;
  bool FlipVertical() override;
  bool FlipHorizontal() override;
  /// Reverses the order of the elements' pixels.
  bool FlipDepth() override;
  bool MakeSizePowerOfTwo(FilterType filter) override;
  std::shared_ptr<Mipmap> ConvertCopy(PixelFormatDescriptor format) const override;

 protected:
  /// Makes the elements anew from the store.
  bool ResetSurfaces();

 private:
  bool Adopt(std::shared_ptr<VolumeData> data);

  std::shared_ptr<VolumeData> data_;
};

}  // namespace halvo::image
