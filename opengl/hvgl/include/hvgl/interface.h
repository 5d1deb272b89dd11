// Making the layer usable on a context that has just been made current: the interface it speaks, and the filling of
// the entry-point table for it.
//
// Everything here is process-wide and unsynchronised: it is written on the thread that creates the main context (or
// destroys the last one), with that context current, and may be read anywhere once that is over.
#pragma once

#include <cstdint>

#include "hvgl/current_interface.h"
#include "hvgl/export.h"
#include "hvgl/loaders.h"
#include "hvgl/log_channel.h"

namespace halvo::gl {

/// `ResetInterfaces` and every Current... variable back to 0.
HVGL_API void ClearInterfaceState();

/// The leading "major[.minor]" of a GL_VERSION text; only one minor digit counts ("4.10" is 410). 0 without a number.
HVGL_API std::uint32_t ParseGLVersion(const char* text);

/// Makes the layer usable on the current context: loads the table for `interface` (`version` is the requested one
/// and matters for GLES and WebGL), records interface, version and profile, hands the driver's extensions to the
/// extension handlers when `getter` is given, and rebuilds the format tables and the driver-bug probes.
/// `GLInterface::None` empties the layer and succeeds. On failure the layer is left empty.
HVGL_API bool InitInterfaces(GLInterface interface, std::uint32_t version, ProcAddressGetter getter);

}  // namespace halvo::gl
