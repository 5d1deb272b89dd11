#include "game/script_paths.h"

#include <algorithm>
#include <boost/algorithm/string/replace.hpp>

#include "hvio3/package_manager.h"
#include "platform/runtime.h"
#include "utils/directories.h"
#include "utils/text.h"

namespace halvo::game {
namespace {

constexpr char kWorkDir[] = "%WORK_DIR%", kDocDir[] = "%DOC_DIR%", kAppDir[] = "%APP_DIR%";

struct Loader {
  const char* tag;
  const char* root;
};

constexpr Loader kScriptLoaders[] = {
    {"hpk", "%DOC_DIR%\\patch"},
    {"hpk", "%WORK_DIR%\\launcher"},
    {"hpk", "%WORK_DIR%\\update"},
    {"discrete", "%WORK_DIR%\\script"},
};

bool CanRead(const io::Opener& opener, std::string path) {
  std::FILE* const file =
      opener.Standardize(path, path) ? _wfopen(utils::Utf8ToUtf16(path.c_str()).c_str(), L"rb") : nullptr;
  if (file) std::fclose(file);
  return file != nullptr;
}

}  // namespace

void ExpandDirectoryMacros(std::string& root, const std::string& work_dir, const std::string& doc_dir,
                           const std::string& app_dir) {
  boost::replace_all(root, kWorkDir, work_dir);
  boost::replace_all(root, kDocDir, doc_dir);
  boost::replace_all(root, kAppDir, app_dir);
}

void ExpandPathVariables(std::string& text, const std::string& app_dir, const std::string& work_dir,
                         const std::string& doc_dir) {
  boost::replace_first(text, kWorkDir, work_dir);
  boost::replace_first(text, kDocDir, doc_dir);
  boost::replace_first(text, kAppDir, app_dir);
}

filesystem::HVFileSystemConfig ScriptLoaders(const std::string& work_dir, const std::string& app_dir) {
  filesystem::HVFileSystemConfig config;
  for (const Loader& loader : kScriptLoaders) {
    std::string root = loader.root;
    ExpandDirectoryMacros(root, work_dir, utils::DocumentsDirectory(work_dir), app_dir);
    config.loaders.emplace_back("os", loader.tag, root, /*depth=*/0, /*dynamic=*/false);
  }
  return config;
}

std::string FindScriptRoot(const filesystem::HVFileSystem& scripts) {
  for (std::uint64_t i = 0; i < scripts.LoaderCount(); ++i) {
    const auto loader = scripts.GetLoader(i);
    const io::Opener* const opener = loader->Opener();
    std::string root = loader->Root();
    if (opener && (CanRead(*opener, root + "\\init.py") || CanRead(*opener, root + "\\engine\\init.py"))) {
      opener->Standardize(root, root);
      return root;
    }
  }
  return "script";
}

ScriptPathGroup& ScriptPathGroup::Instance() {
  static ScriptPathGroup group = {"script_discrete", {}, {}, {}};
  return group;
}

bool ScriptPathGroup::SetUp() {
  if (!names_set_up.insert(name).second) return true;
  const std::string work_dir = utils::WorkingDirectoryOrEmpty();
  folders = {"%WORK_DIR%\\script", "%WORK_DIR%\\script\\lib"};
  for (std::string& folder : folders) {
    ExpandPathVariables(folder, utils::GetExecutableDirectory(), work_dir, utils::DocumentsDirectory(work_dir));
  }
  entries.emplace_back(name, "");
  return true;
}

const std::string* ScriptPathGroup::Find(const std::string& key) const {
  const auto found = std::ranges::find(entries, key, &decltype(entries)::value_type::first);
  return found == entries.end() ? nullptr : &found->second;
}

PyObject* load_package(PyObject*, PyObject* arguments) {
  const char* name;
  if (!PyArg_ParseTuple(arguments, "s", &name)) return nullptr;
  return PyBool_FromLong(*name && hvio3::PackageManager::Instance()->LoadPackage(name));
}

}  // namespace halvo::game
