#include "hvimage/resize.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <limits>
#include <new>

#include "bytes/checked.h"
#include "format/checked_size.h"
#include "hvimage/format_literal.h"
#include "hvimage/log_channel.h"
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

std::atomic<ResizeAcceleration> acceleration_method = ResizeAcceleration::Scalar;
std::atomic<void*> acceleration_handler = nullptr;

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
    case 2: return pixel_bytes == 2 || pixel_bytes == 4;
    default: return std::count(std::begin(kResizableFormats), std::end(kResizableFormats), format) != 0;
  }
}

void NextPowerOfTwo(std::uint64_t value, std::uint64_t* power) {
  constexpr std::uint64_t kLargestPower = std::bit_floor(std::numeric_limits<std::uint64_t>::max());
  *power = value <= kLargestPower ? std::bit_ceil(value) : 0;
}

bool SurfaceData::Resize(void* destination, unsigned width, unsigned height, FilterType filter) const {
  if (IsCompressed()) {
    log::LogWarning(LogChannel, "Can not resize surface. WARNING: format %s", ToString(Format()).c_str());
    return false;
  }
  const CGenericFilter* kernel = FindFilter(filter);
  const unsigned source_width = bytes::Narrow<unsigned>(Width()).value_or(0);
  const unsigned source_height = bytes::Narrow<unsigned>(Height()).value_or(0);
  if (!kernel || std::min({width, height, source_width, source_height}) == 0) return false;
  if (!Fits({Format(), Width(), Height(), BytesPerRow(), Size()})) return false;

  const auto scale_with = [&](const ResizeEngine& engine) {
    return engine.Scale(*this, destination, width, height, source_width, source_height);
  };
  const bool accelerated = filter == FilterType::Bilinear && acceleration_method == ResizeAcceleration::Simd;
  try {
    return accelerated ? scale_with(SimdResizeEngine(*kernel)) : scale_with(CResizeEngine(*kernel));
  } catch (const std::bad_alloc&) {
    return false;  // The weights did not fit.
  }
}

}  // namespace halvo::image
