#pragma once

#include "hvgl/export.h"

namespace halvo::gl {

/// The GL names of an enumerant value joined by "|", at most four of them, such as "GL_TEXTURE_2D"; null for a value
/// that no enumerant has. The texts are static. Allocates nothing; any thread may call it.
HVGL_API const char* ToEnumString(unsigned value);

}  // namespace halvo::gl
