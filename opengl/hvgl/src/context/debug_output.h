#pragma once

#include "gl_constants.h"
#include "hvgl/gl_types.h"

namespace halvo::gl {

/// Logs every message as an error.
void LogDebugMessage(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei length, const GLchar* message,
                     const void* user);
/// Logs only errors and messages of high severity.
void LogSevereDebugMessage(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei length,
                           const GLchar* message, const void* user);

}  // namespace halvo::gl
