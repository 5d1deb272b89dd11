// The interface that the current context speaks: its kind, version and profile, and the window-system binding.
//
// Everything here is process-wide and unsynchronised: it is written on the thread that creates the main context (or
// destroys the last one), with that context current, and may be read anywhere once that is over.
#pragma once

#include <cstdint>

#include "hvgl/export.h"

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

}  // namespace halvo::gl
