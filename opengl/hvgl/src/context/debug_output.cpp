/*
 * Turns OpenGL debug callbacks into log lines, with a filtering callback that hands what passes to
 * the plain one.
 */
#include "context/debug_output.h"

#include <cstdio>

#include "gl_constants.h"
#include "hvgl/enum_names.h"
#include "hvgl/interface.h"
#include "hvlogbase/log.h"

namespace halvo::gl {
namespace {

using namespace glenum;

/// A value without a name shows as its number.
const char* Name(GLenum value, char (&number)[16]) {
  // An unnamed value is written into the caller's array, so the result lives no longer than that
  // array.
  if (const char* name = ToEnumString(value)) return name;
  std::snprintf(number, sizeof number, "0x%04X", value);
  return number;
}

}  // namespace

void LogDebugMessage(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei, const GLchar* message,
                     const void*) {
  // Each value has its own array, since up to three results must stay readable until the one log
  // call has used them.
  char source_number[16], type_number[16], severity_number[16];
  log::LogError(LogChannel, "[GL_DEBUG Source: %s, Type: %s, Id: %d, Serverity: %s] %s", Name(source, source_number),
                Name(type, type_number), static_cast<int>(id), Name(severity, severity_number), message);
}

void LogSevereDebugMessage(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei length,
                           const GLchar* message, const void* user) {
  if (type == GL_DEBUG_TYPE_ERROR || severity == GL_DEBUG_SEVERITY_HIGH) {
    LogDebugMessage(source, type, id, severity, length, message, user);
  }
}

}  // namespace halvo::gl
