#pragma once

#include "hvml/export.h"

namespace halvo::xml {

/// Where this library logs: failed loads and refused edits. A channel that `halvo::log::RegisterChannel` gave, or 0
/// (the unnamed channel) until the host sets it, before other threads use the library.
HVML_API extern unsigned LogChannel;

}  // namespace halvo::xml
