// IEEE 754 half-precision floats. The conversions are pure and never fail.
#pragma once

#include <cstdint>

#include "hvimage/export.h"

namespace halvo::image {

enum class HalfRounding : std::int32_t { NearestEven = 3 };

/// Exact, for subnormals, infinities and NaN too.
HVIMAGE_API float SF16ToFloat(std::uint16_t half);

/// Magnitudes beyond the range of a half become infinite, and NaN stays NaN.
HVIMAGE_API std::uint16_t FloatToSF16Rounded(float value, HalfRounding rounding);

/// `FloatToSF16Rounded` to the nearest half.
HVIMAGE_API std::uint16_t FloatToSF16(float value);

}  // namespace halvo::image
