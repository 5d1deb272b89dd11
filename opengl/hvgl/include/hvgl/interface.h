// The interface that the current context speaks, and how the entry-point table is filled for it.
//
// Everything here is process-wide and unsynchronised: it is written on the thread that creates the main context (or
// destroys the last one), with that context current, and may be read anywhere once that is over.
#pragma once

#include <cstdint>

#include "hvgl/export.h"
#include "hvgl/log_channel.h"

namespace halvo::gl {

enum class GLInterface : std::uint32_t { None = 0, GL = 1, GLES = 2, WebGL = 3 };
enum class GLProfile : std::uint32_t { None = 0, Core = 1, Compat = 2 };
enum class GLSystem : std::uint32_t { None = 0, WGL = 1, EGL = 2, EAGL = 3, GLX = 4, NSGL = 5, WebGL = 6 };

/// Each gives "None" for a value outside its enumeration.
HVGL_API const char* GetInterfaceName(GLInterface value);
HVGL_API const char* GetProfileName(GLProfile value);
HVGL_API const char* GetSystemName(GLSystem value);

/// A context's lookup of an entry point by its full name ("glBindBuffer"); null when it has none.
using ProcAddressGetter = void* (*)(const char* name);

/// The interface that is loaded; None when nothing is.
HVGL_API extern GLInterface CurrentInterface;
/// Versions count major x 100 + minor x 10: OpenGL 4.6 is 460, OpenGL ES 3.0 is 300.
HVGL_API extern std::uint32_t CurrentVersion;
HVGL_API extern GLProfile CurrentProfile;
/// The window-system binding, written by the context code when it creates a context.
HVGL_API extern GLSystem CurrentSystem;
HVGL_API extern std::uint32_t CurrentSystemVersion;

/// Loads the table for a context of that kind, which must be current on the calling thread. The desktop loader
/// fails when GLEW cannot initialise, the ES loaders when the ES library is missing (with a log line); the ES 1.x
/// loader always fails. A loader writes only the entries of its own list; a missing entry point stays null.
HVGL_API bool LoadGLInterfaces();
HVGL_API bool LoadGLES1Interfaces();
HVGL_API bool LoadGLES2Interfaces();
HVGL_API bool LoadGLES3Interfaces();

/// Sets every entry of the table to null; the Current... variables, Caps and Bugs stay.
HVGL_API void ResetInterfaces();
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
