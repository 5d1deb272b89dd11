// Where native Qt bindings find the host's interpreter API. Thread-safe.
#pragma once

#include "pyqt5/export.h"

extern "C" {

/// Keeps the getter, which gives the API object of a name, or null.
PYQT5_API void initPyQt5(void* (*get_api)(const char* name));

/// What that getter gives; null before `initPyQt5`.
PYQT5_API void* getPyQt5HostApi(const char* name);
}
