// How a resampled image weighs its source pixels, and what lies beyond the edges of an image.
#pragma once

#include <cstdint>

namespace halvo::image {

enum class FilterType : std::int32_t {
  Box,
  Bicubic,  ///< Mitchell and Netravali's cubic, with B = C = 1/3.
  Bilinear,
  BSpline,
  CatmullRom,
  Lanczos3,
};

/// What lies beyond the edges of an image.
enum class BorderMode : std::int32_t {
  Clamp,   ///< a a | a b c | c c
  Mirror,  ///< b a | a b c | c b
  Repeat,  ///< b c | a b c | a b
};

}  // namespace halvo::image
