// How the entry-point table is filled for a context that has just been made current.
//
// Like the table itself, this is unsynchronised: it runs on the thread that creates the main context (or destroys the
// last one), with that context current.
#pragma once

#include "hvgl/export.h"

namespace halvo::gl {

/// Loads the table for a context of that kind, which must be current on the calling thread. The desktop loader
/// fails when GLEW cannot initialise, the ES loaders when the ES library is missing (with a log line); the ES 1.x
/// loader always fails. A loader writes only the entries of its own list; a missing entry point stays null.
HVGL_API bool LoadGLInterfaces();
HVGL_API bool LoadGLES1Interfaces();
HVGL_API bool LoadGLES2Interfaces();
HVGL_API bool LoadGLES3Interfaces();

/// Sets every entry of the table to null; the Current... variables, Caps and Bugs stay.
HVGL_API void ResetInterfaces();

}  // namespace halvo::gl
