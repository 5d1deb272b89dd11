#pragma once

#include "hvfaultbay/export.h"

namespace halvo::faultbay {

/// Where this library logs. A channel that `halvo::log::RegisterChannel` gave, or 0 (the unnamed channel) until the
/// host sets it, before other threads use the library.
HVFAULTBAY_API extern unsigned LogChannel;

}  // namespace halvo::faultbay
