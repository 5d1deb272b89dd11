#pragma once

#include "hvgl/export.h"

namespace halvo::gl {

/// Where this layer logs. A channel that `halvo::log::RegisterChannel` gave, or 0 (the unnamed channel) until the host
/// sets it, before other threads use the library.
HVGL_API extern unsigned LogChannel;

}  // namespace halvo::gl
