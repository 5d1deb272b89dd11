// The Python module "hvio3": file services, the importer, a directory watcher and the tools for hpk archives.
//
// This library is that module's file. `import hvio3` finds it when its directory is on `sys.path`.
#pragma once

#include "binding/handles.h"

/// A new module around the process's one set of types; null with an exception set on failure. The import system calls
/// it with the interpreter lock held.
PyMODINIT_FUNC PyInit_hvio3();
