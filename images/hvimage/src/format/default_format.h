// The format that stores are brought to when nothing else fits.
#pragma once

#include "hvimage/format_literal.h"

namespace halvo::image {

/// What `ImageFactory` offers as the common format, and what awkward formats are resampled in.
inline constexpr PixelFormatDescriptor kDefaultPixelFormat = "A8R8G8B8"_format;

}  // namespace halvo::image
