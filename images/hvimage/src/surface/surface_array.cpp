/*
 * Keeps a volume store together with a list of surfaces, one over each slice. The two must stay in
 * step, so a new store comes in through Adopt, which rebuilds the list. Resizing works slice by
 * slice and joins the results, while flips and conversions are left to the volume store as a
 * whole.
 */
#include "hvimage/surface_array.h"

#include "hvimage/log_channel.h"
#include "hvlogbase/log.h"
#include "surface/slices.h"

namespace halvo::image {

constinit const std::shared_ptr<SurfaceArray> SurfaceArray::Null;

SurfaceArray::SurfaceArray(std::shared_ptr<VolumeData> data) : data_(std::move(data)) { ResetSurfaces(); }
SurfaceArray::SurfaceArray(const std::vector<std::shared_ptr<Surface>>& elements)
    : SurfaceArray(JoinSurfaces(elements)) {}

bool SurfaceArray::ResetSurfaces() {
  // Without a sliceable store this empties the list, although the store itself stays in place.
  elements_ = SurfacesOver(data_);
  if (data_ && data_->IsSliceable()) return true;
  log::CLogError(LogChannel, "Surface array must be init with sliceable volume data.");
  return false;
}

bool SurfaceArray::Adopt(std::shared_ptr<VolumeData> data) {
  // A failed join ends here, before anything has changed.
  if (!data) return false;
  data_ = std::move(data);
  return ResetSurfaces();
}

bool SurfaceArray::Downgrade(FilterType filter) {
  // Slices of 1 x 1 halve to null, so the join fails and the array keeps its last size.
  return Adopt(JoinSlices(Count(), [&](std::uint64_t i) { return HalvedStore(data_->GetSlice(i), filter); }));
}

std::shared_ptr<Mipmap> SurfaceArray::DowngradeCopy(FilterType filter) const {
  const auto halve = [&](std::uint64_t i) { return HalvedStore(At(i)->Data(), filter); };
  return LevelOver<SurfaceArray>(JoinSlices(Count(), halve));
}

bool SurfaceArray::MakeSizePowerOfTwo(FilterType filter) {
  // Resizes the slices but leaves their number as it is.
  return Adopt(
      JoinSlices(Count(), [&](std::uint64_t i) { return data_->GetSlice(i)->MakeSizePowerOfTwoCopy(filter); }));
}

bool SurfaceArray::FlipVertical() { return data_ && data_->FlipVertical(); }
bool SurfaceArray::FlipHorizontal() { return data_ && data_->FlipHorizontal(); }
bool SurfaceArray::FlipDepth() { return data_ && data_->FlipDepth(); }

std::shared_ptr<SurfaceArray> SurfaceArray::SurfaceArrayConvertCopy(PixelFormatDescriptor format) const {
  return data_ ? LevelOver<SurfaceArray>(data_->ConvertCopy(format)) : Null;
}

std::shared_ptr<Mipmap> SurfaceArray::ConvertCopy(PixelFormatDescriptor format) const {
  return SurfaceArrayConvertCopy(format);
}

}  // namespace halvo::image
