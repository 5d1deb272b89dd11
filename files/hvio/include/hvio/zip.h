// A zip archive as a read-only opener. Its paths have the form of `StandardizePathASCII`; stored entries are read from
// the archive on demand, deflated ones are inflated when they are opened. The opener never changes once it is made,
// so any number of threads may use it at once.
#pragma once

#include "hvio/opener.h"

namespace halvo::io {

/// Opens the archive through `opener`, which has to outlive the result. Null, and logged on `io::LogChannel`, when it
/// does not open; null also when it has no entry. The caller ends the result with `UnloadZip`.
HVIO_API Opener* LoadZip(const std::string& path, Opener* opener);
/// The same through the "cfile" opener.
HVIO_API Opener* LoadZip(const std::string& path);

/// Deletes an opener, once its inputs are gone. Null is ignored.
HVIO_API void UnloadZip(Opener* opener);

}  // namespace halvo::io
