#pragma once

#include "binding/script_class.h"
#include "hvio3/file.h"

namespace halvo::hvio3 {

/// The Python type "HvFileIO". It has no methods: it keeps a file open for as long as it lives.
class PyHvFileIO : public binding::PyScriptClass<PyHvFileIO> {
 public:
  static binding::Type* Class();
  static void InitializeClass(binding::Type*) {}

  /// Takes (filename, mode="rb", buffering=0). Only "rb" and "wb" open a file; "r" and "w" do nothing, silently.
  static int __init__(PyObject* self, PyObject* arguments, PyObject* keywords);

 private:
  UniqueFile file_;
};

}  // namespace halvo::hvio3
