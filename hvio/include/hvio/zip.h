// A zip archive as a read-only opener. Its paths have the form of `StandardizePathASCII`; stored entries are read from
// the archive on demand, deflated ones are inflated when they are opened.
#pragma once

#include "hvio/opener.h"

namespace halvo::io {

/// Opens the archive through `opener`, which has to outlive the result. Null when it does not open or has no entry.
HVIO_API Opener* LoadZip(const std::string& path, Opener* opener);
/// The same through the "cfile" opener.
HVIO_API Opener* LoadZip(const std::string& path);

/// Deletes an opener, once its inputs are gone. Null is ignored.
HVIO_API void UnloadZip(Opener* opener);

}  // namespace halvo::io
