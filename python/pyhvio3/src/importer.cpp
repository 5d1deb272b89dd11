#include "pyhvio3/importer.h"

#include <algorithm>
#include <cstring>

#include "binding/calls.h"
#include "hvio3/file_system.h"
#include "hvio3/hvfs_file_device.h"
#include "hvio3/path.h"
#include "module_name.h"

namespace halvo::hvio3 {

using binding::kAccessor;
using binding::kKeywordMethod;
using binding::kMethod;
using binding::Ref;

namespace {

constexpr char kDefaultPrefix[] = "script:/";

/// The first finder of this kind in `sys.meta_path`, borrowed; null when there is none.
PyHvioImporter* InstalledFinder() {
  PyObject* const finders = PySys_GetObject("meta_path");
  for (Py_ssize_t i = 0; finders && PyList_Check(finders) && i < PyList_GET_SIZE(finders); ++i) {
    if (auto* const finder = PyHvioImporter::Cast(PyList_GET_ITEM(finders, i))) return finder;
  }
  return nullptr;
}

/// Whether the module of that name came through a loader of this kind.
bool IsOwnModule(const std::string& name) {
  PyObject* const module = PyDict_GetItemString(PyImport_GetModuleDict(), name.c_str());
  const Ref spec(module ? PyObject_GetAttrString(module, "__spec__") : nullptr);
  const Ref loader(spec ? PyObject_GetAttrString(spec.Get(), "loader") : nullptr);
  PyErr_Clear();
  return loader && PyHvioLoader::Cast(loader.Get());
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
  const char* name = nullptr;
  PyObject* path = Py_None;    // Not used: a submodule is found by its full name alone.
  PyObject* target = Py_None;  // Not used either.
  if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "s|OO", const_cast<char**>(kNames), &name, &path, &target)) {
    return {};
  }
  return FindSpec(name);
}

std::string PyHvioImporter::ModulePath(std::string_view name) const {
  std::string relative(name);
  std::ranges::replace(relative, '.', '/');
  return AppendPath(prefix_, relative);
}

// Over a virtual file system the module's path is standardised once, and the file system is asked for each file by
// the virtual path that follows from it; the one found goes with the loader to `exec_module`.
Ref PyHvioImporter::FindSpec(std::string_view name) {
  const std::string module = ModulePath(name);
  IFileDevice* const device = GetFileDevice(SplitDevice(module).first, /*fallback=*/true);
  if (!device) return binding::None();

  // The files to try, each as what follows the module's path: the package's, then the module's.
  const std::string package = AppendPath(module, "__init__").substr(module.size());
  std::vector<std::string> endings;
  for (const std::string& extension : extensions_) endings.push_back(package + extension);
  for (const std::string& extension : extensions_) endings.push_back(extension);
  const auto spec_of = [&](std::size_t i, std::optional<std::string> virtual_path) {
    return CreateSpec(name, module + endings[i], /*is_package=*/i < extensions_.size(), std::move(virtual_path));
  };

  auto* const over_files = dynamic_cast<HvfsFileDevice*>(device);
  if (const auto virtual_paths = over_files ? HvfsFileDevice::VirtualPaths(module, endings) : std::nullopt) {
    for (std::size_t i = 0; i < endings.size(); ++i) {
      if (over_files->GetFileSystem()->HasFile((*virtual_paths)[i])) return spec_of(i, (*virtual_paths)[i]);
    }
    return binding::None();
  }
  for (std::size_t i = 0; i < endings.size(); ++i) {
    if (device->IsFile(module + endings[i])) return spec_of(i, std::nullopt);
  }
  return binding::None();
}

Ref PyHvioImporter::CreateSpec(std::string_view name, const std::string& path, bool is_package) {
  return CreateSpec(name, path, is_package, std::nullopt);
}

Ref PyHvioImporter::CreateSpec(std::string_view name, const std::string& path, bool is_package,
                               std::optional<std::string> virtual_path) {
  const Ref object = PyHvioLoader::New();
  if (!object) return {};
  auto& loader = *static_cast<PyHvioLoader*>(object.Get());
  loader.name_ = name;
  loader.path_ = path;
  loader.virtual_path_ = std::move(virtual_path);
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

std::string PyHvioImporter::DescribeSearch(std::string_view name, bool then_search_path) const {
  const std::string module = ModulePath(name);
  return "Module '" + std::string(name) + "' was looked for as " + AppendPath(module, "__init__.py") + " and " +
         module + ".py (or .pyc)" + (then_search_path ? ", then in sys.path" : "") +
         "; a folder without __init__.py is no package";
}

std::string DescribeModuleSearch(PyObject* error) {
  if (!error || !PyErr_GivenExceptionMatches(error, PyExc_ModuleNotFoundError)) return {};
  const Ref name(PyObject_GetAttrString(error, "name"));
  const char* const text = name && PyUnicode_Check(name.Get()) ? PyUnicode_AsUTF8(name.Get()) : nullptr;
  PyErr_Clear();
  const PyHvioImporter* const finder = InstalledFinder();
  if (!text || !*text || !finder) return {};
  // The line would break where such a name does; Python's own text shows it escaped.
  if (std::any_of(text, text + std::strlen(text), [](unsigned char c) { return c < 0x20 || c == 0x7F; })) return {};

  // A submodule of another finder's package was looked for where that package says, which is not the game's concern.
  const std::string_view missing = text;
  const std::size_t dot = missing.rfind('.');
  const bool top_level = dot == std::string_view::npos;
  if (!top_level && !IsOwnModule(std::string(missing.substr(0, dot)))) return {};
  // The parent's empty __path__ gives Python's own finder no folder to look in.
  return finder->DescribeSearch(missing, /*then_search_path=*/top_level);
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
