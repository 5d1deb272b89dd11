// The handlers of the driver's extensions. The interface initialisation hands every extension name of the current
// context to the dispatcher of its interface; a known name raises its byte of Caps or fetches its entry points
// through the getter into the table. Unknown names are ignored.
#pragma once

#include <string>

#include "hvgl/current_interface.h"
#include "hvgl/loaders.h"

namespace halvo::gl {

HVGL_API void OnGLExtension(const std::string& name, ProcAddressGetter getter);
/// Names that do not begin with "GL_" are dropped without a log line.
HVGL_API void OnWebGLExtension(const std::string& name, ProcAddressGetter getter);
HVGL_API void OnGLESExtension(const std::string& name, ProcAddressGetter getter);

}  // namespace halvo::gl
