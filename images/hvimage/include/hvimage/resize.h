// The choices that resizing offers. `SurfaceData::RescaleCopy` and `SurfaceData::Resize` do the work.
#pragma once

#include <cstdint>

#include "hvimage/pixel_format.h"
#include "hvimage/sampling.h"

namespace halvo::image {

enum class ResizeAcceleration : std::int32_t {
  Scalar,
  /// `Bilinear` blends just the two samples around each position, whatever the ratio. That is faster, but it aliases in
  /// strong reductions and places its samples half a pixel further left and up. Other filters are not affected.
  Simd,
};

/// Sets the method for the whole process; it starts as `Scalar`. The handler is only kept for the host to ask for.
/// Any thread may set and read them; the two values are set one after the other, not together.
HVIMAGE_API void SetResizeAccelerationMethod(ResizeAcceleration method, void* handler);
HVIMAGE_API ResizeAcceleration GetResizeAccelerationMethod();
HVIMAGE_API void* GetResizeAccelerationHandler();

/// Whether `RescaleCopy` hands the format to the resampler as it is, without trying to convert it first.
HVIMAGE_API bool IsResizableFormat(PixelFormatDescriptor format);

/// The smallest power of two that is not below `value`, or 0 when that does not fit.
HVIMAGE_API void NextPowerOfTwo(std::uint64_t value, std::uint64_t* power);

}  // namespace halvo::image
