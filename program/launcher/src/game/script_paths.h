// Where scripts come from.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "binding/handles.h"
#include "hvfilesystem/file_system.h"

namespace halvo::game {

/// Replaces every "%WORK_DIR%", then every "%DOC_DIR%", then every "%APP_DIR%".
void ExpandDirectoryMacros(std::string& root, const std::string& work_dir, const std::string& doc_dir,
                           const std::string& app_dir);

/// The same for the first of each only. Mind the order of the directories.
void ExpandPathVariables(std::string& text, const std::string& app_dir, const std::string& work_dir,
                         const std::string& doc_dir);

/// The loaders of the scripts in search order: the packages patch, launcher and update, and the folder "script".
filesystem::HVFileSystemConfig ScriptLoaders(const std::string& work_dir, const std::string& app_dir);

/// The loaders of `ScriptLoaders` whose sources are there, each only when nobody but the player, root or the owner of
/// the game folder can have put it there; each one passed over for that has a line in the log that says why.
/// "script" is made when it is missing.
filesystem::HVFileSystemConfig TrustedScriptLoaders(const std::string& work_dir, const std::string& app_dir);

/// The first loader root with a loose "init.py" or "engine\init.py", or else "script". Packages are not looked into.
std::string FindScriptRoot(const filesystem::HVFileSystem& scripts);

/// For a game whose module init is not found: one line that names where modules are looked for and which of those are
/// there, what lies beside them but is not read for its name (another name, case or kind of archive), and what a game
/// needs; a source that is there may have been passed over, or be damaged. Paths are in the host's form, below the
/// working directory.
std::string DescribeScriptSources(const std::string& work_dir, const std::string& app_dir);

/// A named set of script folders. The launcher's own start-up does not use it.
struct ScriptPathGroup {
  /// The group "script_discrete".
  static ScriptPathGroup& Instance();

  /// Enters the group's name and finds its folders, the first time. Always true.
  bool SetUp();
  /// The second text of the pair that starts with `key`, or null.
  const std::string* Find(const std::string& key) const;

  std::string name;
  std::set<std::string> names_set_up;
  std::vector<std::pair<std::string, std::string>> entries;
  std::vector<std::string> folders;
};

/// The Python function load_package(name), for a METH_VARARGS row. No built-in module has it; scripts use hvio3's.
PyObject* load_package(PyObject* self, PyObject* arguments);

}  // namespace halvo::game
