#include "pyhvio3/importer.h"

// Needs Python's own header, above.
#include <marshal.h>

#include <algorithm>

#include "binding/calls.h"
#include "hvio3/file_stream.h"
#include "module_name.h"
#include "script_paths.h"

namespace halvo::hvio3 {

using binding::kMethod;
using binding::Ref;

namespace {

constexpr std::string_view kSourceExtension = ".py";

/// The magic number, the flags, and the source's time and size or its hash.
constexpr std::size_t kCompiledHeaderSize = 16;

Ref Unmarshal(std::string_view compiled) {
  compiled.remove_prefix(std::min(kCompiledHeaderSize, compiled.size()));
  return Ref(PyMarshal_ReadObjectFromString(compiled.data(), std::ssize(compiled)));
}

}  // namespace

binding::Type* PyHvioLoader::Class() {
  static constinit binding::LazyType type([] { return MakeType("HvioLoader"); });
  return type.Get();
}

void PyHvioLoader::InitializeClass(binding::Type* type) {
  type->SetDefaultModule(kModuleName);
  type->AddMethod("get_code", kMethod<&PyHvioLoader::GetCode>, "get_code(self)\nGet code object\n\n");
  type->AddMethod("get_source", kMethod<&PyHvioLoader::GetSource>, "get_source(self)\nGet source code \n\n");
  type->AddMethod("create_module", kMethod<&PyHvioLoader::CreateModule>,
                  "create_module(self, spec)\nCreates an module\n\n");
  type->AddMethod("exec_module", kMethod<&PyHvioLoader::ExecModule>,
                  "exec_module(self, module)\nInitialize an module\n\n");
}

Ref PyHvioLoader::CreateModule(PyObject*) { return binding::None(); }

void PyHvioLoader::ExecModule(PyObject* module) {
  PyObject* const globals = PyModule_GetDict(module);
  if (!globals) return;
  const Ref code = GetCode();
  if (!code) return;

  if (PyDict_SetItemString(globals, "__builtins__", PyEval_GetBuiltins()) != 0) return;
  const Ref file = binding::Box(RealScriptPath(path_));
  if (!file || PyDict_SetItemString(globals, "__file__", file.Get()) != 0) return;
  Py_XDECREF(PyEval_EvalCode(code.Get(), globals, globals));
}

Ref PyHvioLoader::GetCode() {
  std::string contents;
  if (!FileStream::ReadAllText(path_, contents)) {
    return Ref(PyErr_Format(PyExc_OSError, "Failed to read file: %s", path_.c_str()));
  }
  const bool is_source = MatchFileExtension(path_, kSourceExtension, /*ignore_case=*/true);
  Ref code = is_source ? Compile(contents) : Unmarshal(contents);
  if (code && !PyCode_Check(code.Get())) return Ref(PyErr_Format(PyExc_ImportError, "code error"));
  return code;
}

Ref PyHvioLoader::Compile(const std::string& source) {
  return Ref(Py_CompileStringExFlags(source.c_str(), RealScriptPath(path_).c_str(), Py_file_input, &flags_, optimize_));
}

Ref PyHvioLoader::GetSource() {
  std::string source;
  if (!FileStream::ReadAllText(ReplaceFileExtension(path_, kSourceExtension), source)) return binding::None();
  return binding::Box(source);
}

}  // namespace halvo::hvio3
