#include "pyhvio3/importer.h"

#include <algorithm>

#include "binding/calls.h"
#include "hvio3/file_system.h"
#include "hvio3/path.h"
#include "module_name.h"

namespace halvo::hvio3 {

using binding::kAccessor;
using binding::kKeywordMethod;
using binding::kMethod;
using binding::Ref;

namespace {

constexpr char kDefaultPrefix[] = "script:/";

/// Without an import, which would not work before the interpreter's main phase.
Ref FindSpecClass() {
  const Ref bootstrap(PyMapping_GetItemString(PyImport_GetModuleDict(), "_frozen_importlib"));
  return Ref(bootstrap ? PyObject_GetAttrString(bootstrap.Get(), "ModuleSpec") : nullptr);
}

}  // namespace

binding::Type* PyHvioImporter::Class() {
  static constinit binding::LazyType type([] { return MakeType("HvioImporter"); });
  return type.Get();
}

void PyHvioImporter::InitializeClass(binding::Type* type) {
  type->SetDefaultModule(kModuleName);  // The launcher installs a finder before any script imports the module.
  type->AddMethod("__init__", kMethod<&PyHvioImporter::Init>, "__init__()\n");
  type->AddMethod("find_spec", kKeywordMethod<&PyHvioImporter::ParseAndFindSpec>,
                  "find_spec(self, fullname, path=None, target=None)\nTry to find a spec for the specified module.\n\n"
                  "Returns the matching spec, or None if not found.\n");
  type->AddProperty(
      "compile_flags", kAccessor<&PyHvioImporter::GetCompileFlags>, kAccessor<&PyHvioImporter::SetCompileFlags>,
      "compile_flags()\n设置或获取编译源码时的编译选项，仅对 .py 源码有效，参见 Py_CompileStringExFlags。\n\n"
      "Returns:\n  int\n");
  type->AddProperty("optimize", kAccessor<&PyHvioImporter::GetOptimize>, kAccessor<&PyHvioImporter::SetOptimize>,
                    "optimize()\n设置或获取编译源码时的优化级别，仅对 .py 源码有效，参见 Py_CompileStringExFlags。\n\n"
                    "Returns:\n  int\n");
}

void PyHvioImporter::Init(const std::string& prefix) {
  Ref spec_class = FindSpecClass();
  if (!spec_class) return;
  spec_class_ = std::move(spec_class);
  prefix_ = prefix;
  extensions_ = {".py", ".pyc"};
}

Ref PyHvioImporter::ParseAndFindSpec(PyObject* arguments, PyObject* keywords) {
  static const char* const kNames[] = {"fullname", "path", "target", nullptr};
  PyObject* name = nullptr;
  PyObject* unused = nullptr;
  if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "U|OO", const_cast<char**>(kNames), &name, &unused, &unused)) {
    return {};
  }
  // A name that no file can have is not found, as the interpreter's own finders say, so that the import raises
  // ModuleNotFoundError; a name with a NUL would otherwise name a shorter one.
  Py_ssize_t size = 0;
  const char* const utf8 = PyUnicode_AsUTF8AndSize(name, &size);
  if (!utf8) PyErr_Clear();
  const std::string_view text(utf8 ? utf8 : "", utf8 ? size : 0);
  if (!utf8 || text.find('\0') != std::string_view::npos) return binding::None();
  return FindSpec(text);
}

Ref PyHvioImporter::FindSpec(std::string_view name) {
  std::string relative(name);
  std::ranges::replace(relative, '.', '/');
  const std::string module = AppendPath(prefix_, relative);
  IFileDevice* const device = GetFileDevice(SplitDevice(module).first, /*fallback=*/true);
  if (!device) return binding::None();

  for (const bool is_package : {true, false}) {
    const std::string stem = is_package ? AppendPath(module, "__init__") : module;
    for (const std::string& extension : extensions_) {
      const std::string path = stem + extension;
      if (device->IsFile(path)) return CreateSpec(name, path, is_package);
    }
  }
  return binding::None();
}

Ref PyHvioImporter::CreateSpec(std::string_view name, const std::string& path, bool is_package) {
  const Ref object = PyHvioLoader::New();
  if (!object) return {};
  auto& loader = *static_cast<PyHvioLoader*>(object.Get());
  loader.name_ = name;
  loader.path_ = path;
  loader.flags_ = flags_;
  loader.optimize_ = optimize_;
  loader.is_package_ = is_package;

  const Ref arguments = binding::Box(std::tuple(loader.name_, object));
  if (!arguments) return {};
  const Ref keywords(Py_BuildValue("{sssO}", "origin", path.c_str(), "is_package", is_package ? Py_True : Py_False));
  if (!keywords) return {};
  const Ref spec_class = spec_class_;  // The call runs Python code, which may initialise this finder again.
  return Ref(PyObject_Call(spec_class.Get(), arguments.Get(), keywords.Get()));
}

PyHvioImporter* InitPythonImporter(const char* prefix) {
  const Ref finders = Ref::Borrow(PySys_GetObject("meta_path"));
  if (!finders || !PyList_Check(finders.Get())) {
    PyErr_SetString(PyExc_SystemError, "sys.meta_path is not valid.");
    return nullptr;
  }
  for (Py_ssize_t i = 0; i < PyList_GET_SIZE(finders.Get()); ++i) {
    if (auto* const installed = PyHvioImporter::Cast(PyList_GET_ITEM(finders.Get(), i))) return installed;
  }

  const Ref object = PyHvioImporter::New();
  if (!object) return nullptr;
  auto* const finder = static_cast<PyHvioImporter*>(object.Get());
  finder->Init(prefix ? prefix : kDefaultPrefix);
  return !PyErr_Occurred() && PyList_Append(finders.Get(), finder) == 0 ? finder : nullptr;
}

}  // namespace halvo::hvio3
