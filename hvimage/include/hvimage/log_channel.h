#pragma once

#include "hvimage/export.h"

namespace halvo::image {

/// The channel of every line that the library logs. It is 0 until the host sets it, before using the library.
HVIMAGE_API extern unsigned LogChannel;

}  // namespace halvo::image
