#include "hvimage/resize.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <limits>
#include <new>

#include "bytes/checked.h"
#include "format/checked_size.h"
#include "format/default_format.h"
#include "hvimage/format_literal.h"
#include "hvimage/log_channel.h"
#include "hvimage/surface_data.h"
#include "hvlogbase/log.h"
#include "resize/engine.h"
#include "surface/layout.h"

namespace halvo::image {
namespace {

/// Besides those of one or two components.
constexpr PixelFormatDescriptor kResizableFormats[] = {
    // clang-format off
    "B5G6R5"_format, "R5G6B5"_format, "A1B5G5R5"_format, "X1R5G5B5"_format, "A1R5G5B5"_format,
    "B8G8R8"_format, "R8G8B8"_format, "X8B8G8R8"_format, "A8B8G8R8"_format, "X8R8G8B8"_format, "A8R8G8B8"_format,
    "A8sB8sG8sR8s"_format, "R8sG8sB8sA8s"_format,
    "B16G16R16"_format, "R16G16B16"_format, "A16B16G16R16"_format, "A16R16G16B16"_format, "A16sB16sG16sR16s"_format,
    "B32G32R32"_format, "R32G32B32"_format, "A32B32G32R32"_format, "R32G32B32A32"_format,
    "B32sG32sR32s"_format, "A32sB32sG32sR32s"_format,
    "R11fG11fB10f"_format, "B10fG11fR11f"_format,
    "B16fG16fR16f"_format, "R16fG16fB16f"_format,
    "A16fB16fG16fR16f"_format, "A16fR16fG16fB16f"_format, "B16fG16fR16fA16f"_format, "R16fG16fB16fA16f"_format,
    "B32fG32fR32f"_format, "R32fG32fB32f"_format,
    "A32fB32fG32fR32f"_format, "A32fR32fG32fB32f"_format, "B32fG32fR32fA32f"_format, "R32fG32fB32fA32f"_format,
    // clang-format on
};

// Shared by the whole process. Each is atomic by itself, but the two are not updated as a pair.
// `Resize` looks at the method only; the handler is just kept for its getter.
std::atomic<ResizeAcceleration> acceleration_method = ResizeAcceleration::Scalar;
std::atomic<void*> acceleration_handler = nullptr;

std::shared_ptr<SurfaceData> Resample(const SurfaceData& source, unsigned width, unsigned height, FilterType filter) {
  std::shared_ptr<SurfaceData> result = SurfaceDataBitmap::Create(width, height, source.Format(), kFourByteRows);
  // A failed resize may leave the new bitmap partly written, so it is dropped here and never
  // reaches the caller.
  if (!result || !source.Resize(result->Buffer(), width, height, filter)) return SurfaceData::Null;
  return result;
}

/// A copy in the format that the store is better filtered in, if there is one.
std::shared_ptr<SurfaceData> CopyForFiltering(const SurfaceData& store) {
  const PixelFormatDescriptor linear = SetSRGB(store.Format(), false);
  // Float formats stay as they are even when the list lacks them. If the conversion to the default
  // format fails, the code goes on to the sRGB question below.
  if (!IsResizableFormat(linear) && !HasFloatComponent(linear)) {
    if (auto common = store.ConvertCopy(kDefaultPixelFormat)) return common;
  }
  // Null means that the store itself can be filtered, or that the conversion failed; `RescaleCopy`
  // uses the store in both cases.
  return IsSRGB(store.Format()) ? store.ConvertCopy(linear) : SurfaceData::Null;
}

}  // namespace

void SetResizeAccelerationMethod(ResizeAcceleration method, void* handler) {
  acceleration_method = method;
  acceleration_handler = handler;
}

ResizeAcceleration GetResizeAccelerationMethod() { return acceleration_method; }
void* GetResizeAccelerationHandler() { return acceleration_handler; }

bool IsResizableFormat(PixelFormatDescriptor format) {
  const std::uint64_t pixel_bytes = WholeBytesPerPixel(format);
  switch (ChannelCount(format)) {
    case 1: return pixel_bytes != 0;
    // Two channels of 8 or 16 bits each pass, while two of 32 bits, eight bytes together, do not.
    case 2: return pixel_bytes == 2 || pixel_bytes == 4;
    default: return std::count(std::begin(kResizableFormats), std::end(kResizableFormats), format) != 0;
  }
}

void NextPowerOfTwo(std::uint64_t value, std::uint64_t* power) {
  // `std::bit_ceil` is undefined when its result doesn't fit, so values above the largest power
  // give 0 instead. Otherwise 5 gives 8, 8 stays 8 and 0 gives 1.
  constexpr std::uint64_t kLargestPower = std::bit_floor(std::numeric_limits<std::uint64_t>::max());
  *power = value <= kLargestPower ? std::bit_ceil(value) : 0;
}

bool SurfaceData::Resize(void* destination, unsigned width, unsigned height, FilterType filter) const {
  if (IsCompressed()) {
    log::LogWarning(LogChannel, "Can not resize surface. WARNING: format %s", ToString(Format()).c_str());
    return false;
  }
  const CGenericFilter* kernel = FindFilter(filter);
  // A size too large for `unsigned` becomes 0 and is then turned away by the same test as an empty
  // surface.
  const unsigned source_width = bytes::Narrow<unsigned>(Width()).value_or(0);
  const unsigned source_height = bytes::Narrow<unsigned>(Height()).value_or(0);
  if (!kernel || std::min({width, height, source_width, source_height}) == 0) return false;
  if (!Fits({Format(), Width(), Height(), BytesPerRow(), Size()})) return false;

  const auto scale_with = [&](const ResizeEngine& engine) {
    return engine.Scale(*this, destination, width, height, source_width, source_height);
  };
  // The vector engine blends just two neighbours and ignores the kernel's shape, so it stands in
  // for the bilinear filter only. Other filters take the scalar engine whatever the setting.
  const bool accelerated = filter == FilterType::Bilinear && acceleration_method == ResizeAcceleration::Simd;
  try {
    return accelerated ? scale_with(SimdResizeEngine(*kernel)) : scale_with(CResizeEngine(*kernel));
  } catch (const std::bad_alloc&) {
    return false;  // The weights did not fit.
  }
}

std::shared_ptr<SurfaceData> SurfaceData::RescaleCopy(std::uint64_t width, std::uint64_t height,
                                                      FilterType filter) const {
  const auto new_width = bytes::Narrow<unsigned>(width);
  const auto new_height = bytes::Narrow<unsigned>(height);
  if (IsCompressed() || !new_width || !new_height) return Null;

  const std::shared_ptr<SurfaceData> stand_in = CopyForFiltering(*this);
  std::shared_ptr<SurfaceData> resampled = Resample(stand_in ? *stand_in : *this, *new_width, *new_height, filter);
  if (!stand_in || !resampled) return resampled;

  std::shared_ptr<SurfaceData> restored = resampled->ConvertCopy(Format());
  if (restored || resampled->Format() != kDefaultPixelFormat) return restored;
  log::LogWarning(LogChannel, "The image was converted from %s to format %s", ToString(Format()).c_str(),
                  ToString(kDefaultPixelFormat).c_str());
  return resampled;
}

std::shared_ptr<SurfaceData> SurfaceData::MakeSizePowerOfTwoCopy(FilterType filter) const {
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  NextPowerOfTwo(Width(), &width);
  NextPowerOfTwo(Height(), &height);
  // `Null` stands for "already powers of two" as well as for failure. A size that overflowed to 0
  // also ends as `Null`, because `Resize` refuses it.
  return width == Width() && height == Height() ? Null : RescaleCopy(width, height, filter);
}

}  // namespace halvo::image
