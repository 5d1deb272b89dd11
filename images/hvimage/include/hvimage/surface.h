#pragma once

#include "hvimage/mipmap.h"
#include "hvimage/surface_data.h"

namespace halvo::image {

/// A two-dimensional level over one store. Operations that change its size or format give it another store, which
/// may free the bytes that `Buffer` gave before.
class HVIMAGE_API Surface final : public Mipmap, public std::enable_shared_from_this<Surface> {
 public:
  static const std::shared_ptr<Surface> Null;

  Surface() = default;
  /// Over a new `SurfaceDataBitmap`, or without a store when that cannot be made.
  Surface(std::uint64_t width, std::uint64_t height, PixelFormatDescriptor format, unsigned alignment);
  explicit Surface(std::shared_ptr<SurfaceData> data) : data_(std::move(data)) {}

  const std::shared_ptr<SurfaceData>& Data() const { return data_; }
  void SetData(std::shared_ptr<SurfaceData> data) { data_ = std::move(data); }

  char* Buffer() { return data_ ? data_->Buffer() : nullptr; }
  const char* Buffer() const { return data_ ? data_->Buffer() : nullptr; }
  std::uint64_t Size() const { return data_ ? data_->Size() : 0; }
  std::uint64_t BytesPerRow() const { return data_ ? data_->BytesPerRow() : 0; }
  /// As `SurfaceData::ToImage`; an empty pointer without a store.
  std::shared_ptr<char> ToImage(ImageFormat format, std::uint64_t* size, int flags) const {
    return data_ ? data_->ToImage(format, size, flags) : nullptr;
  }

  bool Convert(PixelFormatDescriptor format);
  std::shared_ptr<Surface> SurfaceConvertCopy(PixelFormatDescriptor format) const;
  std::shared_ptr<Surface> SurfaceConvertCopy(const Converter* converter) const;

  // Both fail for a surface of 1 x 1, whatever is asked.
  std::shared_ptr<Mipmap> ResizeCopy(FilterType filter, std::uint64_t width, std::uint64_t height) const;
  std::shared_ptr<Mipmap> ApplyBorderCopy(std::uint64_t border_x, std::uint64_t border_y, BorderMode mode) const;

  /// Index 0 is the surface itself. Throws std::bad_weak_ptr when no shared pointer owns it.
  std::shared_ptr<Surface> GetSurface(std::uint64_t index) const override;
  using Mipmap::GetSurface;

  std::uint64_t Width() const override { return data_ ? data_->Width() : 0; }
  std::uint64_t Height() const override { return data_ ? data_->Height() : 0; }
  std::uint64_t Depth() const override { return 1; }
  std::uint64_t ArrayLength() const override { return 1; }
  std::uint64_t GetSurfaceCount() const override { return 1; }
  MipmapType Type() const override { return MipmapType::Surface; }
  PixelFormatDescriptor Format() const override { return data_ ? data_->Format() : kNoFormat; }

  bool Downgrade(FilterType filter) override;
  std::shared_ptr<Mipmap> DowngradeCopy(FilterType filter) const override;
  bool FlipVertical() override;
  bool FlipHorizontal() override;
  bool Reinterpret(PixelFormatDescriptor format) override;
  bool MakeSizePowerOfTwo(FilterType filter) override;
  std::shared_ptr<Mipmap> ConvertCopy(PixelFormatDescriptor format) const override;

 private:
  bool Adopt(std::shared_ptr<SurfaceData> data);

  std::shared_ptr<SurfaceData> data_;
};

}  // namespace halvo::image
