// Known driver faults, found by compiling tiny probe programs when the interface initialises, and shader
// compilation with the "#version" line that the current interface wants.
#pragma once

#include <cstdint>

#include "hvgl/export.h"

namespace halvo::gl {

/// Each byte is 0 or 1. Filled at every successful initialisation, read freely afterwards. The probes write it without
/// a lock, so they run on the thread whose context is current while no other thread reads it.
struct __Bugs {
  /// The driver gives size 4 for a 20-element uniform array of which elements 1, 3 and 4 are used.
  std::uint8_t ActiveUniformArraySize;
  /// The driver counts 1 active attribute for a vertex shader that uses two.
  std::uint8_t ActiveAttributeCount;
  std::uint8_t reserved;
};

HVGL_API extern __Bugs Bugs;

/// A compiled shader of `stage` (GL_VERTEX_SHADER or GL_FRAGMENT_SHADER) from a source without a "#version" line,
/// or 0 when the interface has no shaders (with a warning) or compiling fails. The caller deletes the shader.
HVGL_API unsigned CompileVersionedShader(unsigned stage, const char* source);

/// Runs both probes; the context of the current interface must be current.
HVGL_API void DetectBugs();
HVGL_API void DetectBugActiveUniformArraySize();
HVGL_API void DetectBugActiveAttributeCount();

}  // namespace halvo::gl
