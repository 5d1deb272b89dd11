// Shared libraries that are loaded while the program runs. They are never unloaded. Thread-safe.
#pragma once

#include "platform/types.h"

/// For "x.dll", "x.so" or "x", loads libx.so or x.so. Unless the name is a full path, it is looked for beside the
/// program and then in the absolute directories of PATH, never in the working directory. The system's OpenGL
/// libraries are found by their Windows names, "opengl32.dll" and "libGLESv2.dll". Null on failure.
PLATFORM_API HMODULE LoadLibraryA(const char* name);

/// Null unless the module itself exports the name; what it links against does not count.
PLATFORM_API void* GetProcAddress(HMODULE module, const char* name);
