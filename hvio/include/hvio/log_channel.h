#pragma once

#include "hvio/export.h"

namespace halvo::io {

/// Where hvio, hvfilesystem and hpk_zstd log. It is 0 until the host sets it, before other threads use them.
HVIO_API extern unsigned LogChannel;

}  // namespace halvo::io
