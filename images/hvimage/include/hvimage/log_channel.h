#pragma once

#include "hvimage/export.h"

namespace halvo::image {

/// Where this library logs. A channel that `halvo::log::RegisterChannel` gave, or 0 (the unnamed channel) until the
/// host sets it, before other threads use the library.
HVIMAGE_API extern unsigned LogChannel;

}  // namespace halvo::image
