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

/// Whether the module's parent is a package that a finder of this kind found.
bool IsInOwnPackage(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  const std::string parent_name(name.substr(0, dot));
  PyObject* const parent = PyDict_GetItemString(PyImport_GetModuleDict(), parent_name.c_str());
  const Ref spec(parent ? PyObject_GetAttrString(parent, "__spec__") : nullptr);
  const Ref loader(spec ? PyObject_GetAttrString(spec.Get(), "loader") : nullptr);
  PyErr_Clear();
  return loader && PyHvioLoader::Cast(loader.Get()) && PyObject_HasAttrString(parent, "__path__");
}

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
  PyObject* path = Py_None;
  PyObject* target = Py_None;
  if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "U|OO", const_cast<char**>(kNames), &name, &path, &target)) {
    return {};
  }
  // A name that no file can have is not found, as the interpreter's own finders say, so that the import raises
  // ModuleNotFoundError; a name with a NUL would otherwise name a shorter one.
  Py_ssize_t size = 0;
  const char* const utf8 = PyUnicode_AsUTF8AndSize(name, &size);
  if (!utf8) PyErr_Clear();
  const std::string_view text(utf8 ? utf8 : "", utf8 ? size : 0);
  if (!utf8 || text.find('\0') != std::string_view::npos) return binding::None();
  Ref spec = FindSpec(text);
  if (!spec || spec.Get() != Py_None || !IsInOwnPackage(text)) return spec;
  return AskTheOthersOrExplain(text, name, path, target);
}

Ref PyHvioImporter::AskTheOthersOrExplain(std::string_view text, PyObject* name, PyObject* path, PyObject* target) {
  const Ref finders = Ref::Borrow(PySys_GetObject("meta_path"));
  const auto has = [&](Py_ssize_t i) {
    return finders && PyList_Check(finders.Get()) && i < PyList_GET_SIZE(finders.Get());
  };
  bool after_this = false;
  for (Py_ssize_t i = 0; has(i); ++i) {
    const Ref finder = Ref::Borrow(PyList_GET_ITEM(finders.Get(), i));
    if (!after_this) {
      after_this = finder.Get() == this;
      continue;
    }
    // Another finder of this kind would explain the failure in its own words, and ask none of those after it.
    auto* const same_kind = Py_IS_TYPE(finder.Get(), Class()) ? static_cast<PyHvioImporter*>(finder.Get()) : nullptr;
    if (!same_kind && !PyObject_HasAttrString(finder.Get(), "find_spec")) continue;
    const Ref spec = same_kind ? same_kind->FindSpec(text)
                               : Ref(PyObject_CallMethod(finder.Get(), "find_spec", "OOO", name, path, target));
    if (!spec || spec.Get() != Py_None) return spec;
  }

  std::string relative(text);
  std::ranges::replace(relative, '.', '/');
  const std::string module = AppendPath(prefix_, relative);
  const Ref message(PyUnicode_FromFormat(
      "No module named %R: there is neither %s.py nor %s/__init__.py (nor their .pyc), and a folder without "
      "__init__.py is no package",
      name, module.c_str(), module.c_str()));
  if (message) PyErr_SetImportErrorSubclass(PyExc_ModuleNotFoundError, message.Get(), name, nullptr);
  return {};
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
