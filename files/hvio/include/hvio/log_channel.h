#pragma once

#include "hvio/export.h"

namespace halvo::io {

/// Where hvio, hvfilesystem and hpk_zstd log. A channel that `halvo::log::RegisterChannel` gave, or 0 (the unnamed
/// channel) until the host sets it, before other threads use the library.
HVIO_API extern unsigned LogChannel;

}  // namespace halvo::io
