// The built-in Python modules. Each function puts its module into sys.modules, with the interpreter lock held.
#pragma once

#include "binding/handles.h"

namespace halvo::python {

/// C_file: the script file system, modules from code objects, and the buffer cipher.
void InitCFileModule();
/// C_debug: the log and the debugger's commands. It also turns sys.stdout and sys.stderr into log lines.
void InitCDebugModule();
/// game3d: facts about the launcher, and binary XML.
void InitGame3dModule();
/// hvhpkutils: the codecs and ciphers of packages.
void InitHpkUtilsModule();
/// veyra: downloads.
void InitVeyraModule();

/// Gives the functions, a table that ends in an empty row, to the module of that name, which is made if need be.
inline void AddBuiltInModule(const char* name, PyMethodDef* functions, const char* doc = nullptr) {
  PyObject* const module = PyImport_AddModule(name);
  if (module && PyModule_AddFunctions(module, functions) == 0 && doc) PyModule_SetDocString(module, doc);
}

/// For `return Raise(PyExc_ValueError, "...");`.
inline PyObject* Raise(PyObject* type, const char* message) {
  PyErr_SetString(type, message);
  return nullptr;
}

}  // namespace halvo::python
