// Imports Python modules, as source or compiled, from a file device. Nothing is cached and nothing is logged.
//
// The caller holds the interpreter lock. A call fails with an exception set, and with null where it has a result.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "binding/script_class.h"
#include "pyhvio3/export.h"

namespace halvo::hvio3 {

/// The finder, "HvioImporter". For the module a.b it tries a/b/__init__.py, a/b/__init__.pyc, a/b.py and a/b.pyc under
/// its prefix, in that order. A package's `__path__` plays no part, and a folder without `__init__` is no package. A
/// module that it does not find is no error: the interpreter asks the finders after it.
class PYHVIO3_API PyHvioImporter : public binding::PyScriptClass<PyHvioImporter> {
 public:
  static binding::Type* Class();
  static void InitializeClass(binding::Type* type);

  /// Until this has run, the finder finds nothing. It may run again.
  void Init(const std::string& prefix);

  /// A module spec, or None.
  binding::Ref FindSpec(std::string_view name);
  /// The spec's origin is `path`, a device path. Needs `Init`.
  binding::Ref CreateSpec(std::string_view name, const std::string& path, bool is_package);

  // How the sources that are found from now on are compiled. See `Py_CompileStringExFlags`.
  std::uint32_t GetCompileFlags() const { return static_cast<std::uint32_t>(flags_.cf_flags); }
  void SetCompileFlags(std::uint32_t flags) { flags_.cf_flags = static_cast<int>(flags); }
  std::int32_t GetOptimize() const { return optimize_; }
  void SetOptimize(std::int32_t level) { optimize_ = level; }

  /// One line: the files that `FindSpec` tries for the module, and the search path after them when asked.
  std::string DescribeSearch(std::string_view name, bool then_search_path) const;

 private:
  /// A name holding NUL raises ValueError, one that is not a str TypeError.
  binding::Ref ParseAndFindSpec(PyObject* arguments, PyObject* keywords);
  /// The device path that the module's files are sought under, without a suffix.
  std::string ModulePath(std::string_view name) const;
  /// `virtual_path` is where the device's file system has the file, when that was asked.
  binding::Ref CreateSpec(std::string_view name, const std::string& path, bool is_package,
                          std::optional<std::string> virtual_path);

  std::string prefix_;
  std::vector<std::string> extensions_;
  binding::Ref spec_class_;
  PyCompilerFlags flags_ = {.cf_flags = 0, .cf_feature_version = PY_MINOR_VERSION};
  std::int32_t optimize_ = 0;
};

/// The loader of one module, "HvioLoader". Only a finder makes one.
class PYHVIO3_API PyHvioLoader : public binding::PyScriptClass<PyHvioLoader> {
 public:
  static binding::Type* Class();
  static void InitializeClass(binding::Type* type);

  /// None, which asks the import system for an ordinary module.
  binding::Ref CreateModule(PyObject* spec);
  /// Sets `__builtins__` and `__file__`, the real path in the host's form, and runs the code.
  void ExecModule(PyObject* module);

  /// The header of a compiled file is skipped unread, so one from another version of Python is not noticed.
  binding::Ref GetCode();
  /// The text of the module's ".py" file, also when a compiled one was found; None when there is none.
  binding::Ref GetSource();

  /// The module's `__file__`.
  std::string GetFilename() const;
  bool IsPackage() const { return is_package_; }
  /// The bytes of a file of the module's device, named by a path under the folder of the module's `__file__` (the
  /// package or the script folder that holds it, as `os.path` joins onto it) or by a path of the device. For a module
  /// at the root of an archive, whose `__file__` is "<game>/launcher.hpk::init.py", the folder that `os.path` gives
  /// is the game's, and a path there names a file at the device's root. The device reads it, as it reads modules: no
  /// other file can be named. FileNotFoundError when there is no such file.
  binding::Ref GetData(PyObject* path);

 private:
  friend PyHvioImporter;

  /// The file's bytes, and `__file__` when reading gave it.
  bool Read(std::string& contents, std::optional<std::string>& file_name) const;
  /// `file_name` is `__file__`, asked of the device when it is not known yet.
  binding::Ref ReadCode(std::optional<std::string>& file_name);
  const std::string& FileName(std::optional<std::string>& file_name) const;
  binding::Ref Compile(const std::string& source, const std::string& file_name);
  /// The device path of a file that `GetData` names, or nothing.
  std::optional<std::string> DevicePathOf(std::string_view path) const;

  std::string name_;
  std::string path_;  ///< With its device.
  /// The file's path in the device's file system, as `find_spec` found it there; nothing when it asked the device.
  /// What is read is the file at that path as the file system has it when the module runs.
  std::optional<std::string> virtual_path_;
  PyCompilerFlags flags_ = {};
  std::int32_t optimize_ = 0;
  bool is_package_ = false;
};

/// Appends a finder for `prefix` ("script:/" when null) to `sys.meta_path`, which owns it. When that list has a finder
/// already, gives that one, whatever its prefix.
///
/// It works as soon as the interpreter's core is initialised. Called before the main phase, it puts the finder ahead of
/// the interpreter's path finder.
PYHVIO3_API PyHvioImporter* InitPythonImporter(const char* prefix);

/// For a ModuleNotFoundError of a game's module, one line that names where the import looked for it: the files of the
/// first finder of `sys.meta_path`, and for a top-level module the search path after them. Empty for any other error,
/// and for a submodule of a package that the finders did not load. Leaves no exception set.
PYHVIO3_API std::string DescribeModuleSearch(PyObject* error);

}  // namespace halvo::hvio3
