#include "hvimage/half.h"

#include "format/half_float.h"

namespace halvo::image {

float SF16ToFloat(std::uint16_t half) { return half::ToFloat(half); }
std::uint16_t FloatToSF16Rounded(float value, HalfRounding) { return half::FromFloat(value); }
std::uint16_t FloatToSF16(float value) { return FloatToSF16Rounded(value, HalfRounding::NearestEven); }

}  // namespace halvo::image
