#pragma once

#include "hvwin32/export.h"

namespace halvo::win32 {

/// Where this library logs. A channel that `halvo::log::RegisterChannel` gave, or 0 (the unnamed channel) until the
/// host sets it, before other threads use the library.
HVWIN32_API extern unsigned LogChannel;

}  // namespace halvo::win32
