/*
 * Presents a single store of pixels as a level with one surface. Methods that copy ask the store
 * for a new one and wrap it, passing null on as null. Methods that change the surface either alter
 * the store itself or swap in another through Adopt. A surface may be without a store, and then
 * these methods fail or give null.
 */
#include "hvimage/surface.h"

#include <algorithm>

#include "surface/slices.h"

namespace halvo::image {
namespace {

bool IsLargerThanAPixel(const std::shared_ptr<SurfaceData>& data) {
  return data && (data->Width() > 1 || data->Height() > 1);
}

// Rounds down but never below 1, so 5 x 1 becomes 2 x 1 and then 1 x 1, where halving ends.
std::uint64_t Halve(std::uint64_t side) { return std::max<std::uint64_t>(side / 2, 1); }

}  // namespace

std::shared_ptr<SurfaceData> HalvedStore(const std::shared_ptr<SurfaceData>& data, FilterType filter) {
  if (!IsLargerThanAPixel(data)) return SurfaceData::Null;
  return data->RescaleCopy(Halve(data->Width()), Halve(data->Height()), filter);
}

constinit const std::shared_ptr<Surface> Surface::Null;

// If the bitmap cannot be made, the surface exists all the same, with a null store.
Surface::Surface(std::uint64_t width, std::uint64_t height, PixelFormatDescriptor format, unsigned alignment)
    : data_(SurfaceDataBitmap::Create(width, height, format, alignment)) {}

// Null is refused and the old store kept, so callers can pass a result on unchecked. Whoever
// shares the old store goes on seeing the old pixels.
bool Surface::Adopt(std::shared_ptr<SurfaceData> data) {
  if (!data) return false;
  data_ = std::move(data);
  return true;
}

std::shared_ptr<Surface> Surface::GetSurface(std::uint64_t index) const {
  // Needs a surface that a shared pointer already owns; otherwise shared_from_this throws. The
  // cast lets a const level hand out a surface that can be changed.
  return index == 0 ? std::const_pointer_cast<Surface>(shared_from_this()) : Null;
}

bool Surface::Convert(PixelFormatDescriptor format) { return data_ && Adopt(data_->ConvertCopy(format)); }

std::shared_ptr<Surface> Surface::SurfaceConvertCopy(PixelFormatDescriptor format) const {
  return data_ ? LevelOver<Surface>(data_->ConvertCopy(format)) : Null;
}

std::shared_ptr<Surface> Surface::SurfaceConvertCopy(const Converter* converter) const {
  return data_ ? LevelOver<Surface>(data_->ConvertCopy(converter)) : Null;
}

std::shared_ptr<Mipmap> Surface::ConvertCopy(PixelFormatDescriptor format) const { return SurfaceConvertCopy(format); }

std::shared_ptr<Mipmap> Surface::ResizeCopy(FilterType filter, std::uint64_t width, std::uint64_t height) const {
  // A single pixel is refused whatever size is asked for, even a larger one.
  return IsLargerThanAPixel(data_) ? LevelOver<Surface>(data_->RescaleCopy(width, height, filter)) : Null;
}

std::shared_ptr<Mipmap> Surface::ApplyBorderCopy(std::uint64_t border_x, std::uint64_t border_y,
                                                 BorderMode mode) const {
  return IsLargerThanAPixel(data_) ? LevelOver<Surface>(data_->ApplyBorderCopy(border_x, border_y, mode)) : Null;
}

bool Surface::Downgrade(FilterType filter) { return Adopt(HalvedStore(data_, filter)); }

std::shared_ptr<Mipmap> Surface::DowngradeCopy(FilterType filter) const {
  return LevelOver<Surface>(HalvedStore(data_, filter));
}

// Works on the store's own bytes, unlike Convert or Downgrade, so the change shows wherever the
// store is shared.
bool Surface::FlipVertical() { return data_ && data_->FlipVertical(); }
bool Surface::FlipHorizontal() { return data_ && data_->FlipHorizontal(); }
bool Surface::Reinterpret(PixelFormatDescriptor format) { return data_ && data_->Reinterpret(format); }
bool Surface::MakeSizePowerOfTwo(FilterType filter) { return data_ && Adopt(data_->MakeSizePowerOfTwoCopy(filter)); }

}  // namespace halvo::image
