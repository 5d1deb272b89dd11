/*
 * Turns a fixed table of script places into loader configurations, and reports on those places
 * afterwards. ScriptLoaders expands the table, and TrustedScriptLoaders drops from its result the
 * missing packages and the sources that fail the ownership check. FindScriptRoot looks through a
 * file system that is already mounted, and DescribeScriptSources compares the full table with the
 * disk and the mounted loaders, so it tells a damaged package correctly only after the mount.
 * ScriptPathGroup keeps its own folder list, apart from that path.
 */
#include "game/script_paths.h"

#include <algorithm>
#include <boost/algorithm/string/replace.hpp>
#include <cctype>
#include <string_view>

#include "game/file_system.h"
#include "hvfilesystem/package_loader.h"
#include "hvio3/package_manager.h"
#include "hvlogbase/log.h"
#include "platform/ownership.h"
#include "platform/paths.h"
#include "platform/runtime.h"
#include "utils/directories.h"
#include "utils/file_system.h"
#include "utils/log_channels.h"
#include "utils/text.h"

namespace halvo::game {
namespace {

constexpr char kWorkDir[] = "%WORK_DIR%", kDocDir[] = "%DOC_DIR%", kAppDir[] = "%APP_DIR%";

struct Loader {
  const char* tag;
  const char* root;
};

// Package roots stand here without their extension, which SourceOf adds: the launcher entry is
// read from "launcher.hpk". The order is kept in every configuration made from the table, so
// moving a row changes which source is searched first.
constexpr Loader kScriptLoaders[] = {
    {"hpk", "%DOC_DIR%\\patch"},
    {"hpk", "%WORK_DIR%\\launcher"},
    {"hpk", "%WORK_DIR%\\update"},
    {"discrete", "%WORK_DIR%\\script"},
};

constexpr char kPackageTag[] = "hpk", kPackageExtension[] = ".hpk";

/// Other endings that a packed game may be given by mistake.
constexpr std::string_view kArchiveEndings[] = {".hpk", ".zip"};

std::string Lower(std::string text) {
  // The parameter is unsigned because std::tolower is undefined for negative values other than
  // EOF, which bytes above 0x7f can be as plain char.
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Without a separator, npos + 1 wraps to 0 and the whole path comes back.
std::string FileName(const std::string& path) { return path.substr(path.find_last_of("\\/") + 1); }

/// A path below the working directory as it is written there, with '/'.
std::string Shown(const std::string& path, const std::string& work_dir) {
  // The separator belongs to the test, so that a sibling with a longer name does not match: with
  // "C:\game" as the working directory, "C:\game\script" becomes "script", while "C:\game2\script"
  // stays whole.
  std::string shown = path.starts_with(work_dir + '\\') ? path.substr(work_dir.size() + 1) : path;
  std::ranges::replace(shown, '\\', '/');
  return shown;
}

/// Whether an entry's name looks like one of `read` but is none of them.
bool LooksLikeASource(const std::string& path, const std::set<std::string>& read) {
  if (read.contains(path)) return false;
  const std::string name = Lower(FileName(path));
  // Only file names are compared, in lower case, so "Launcher.HPK" is taken for a misnamed
  // "launcher.hpk", and so is a correctly named one in the wrong folder.
  for (const std::string& source : read) {
    if (Lower(FileName(source)) == name) return true;
  }
  return std::ranges::any_of(kArchiveEndings, [&](std::string_view ending) { return name.ends_with(ending); });
}

/// The file or folder that a loader reads.
std::string SourceOf(const filesystem::HVFileLoaderConfig& loader) {
  return loader.loader == kPackageTag ? loader.root + kPackageExtension : loader.root;
}

bool IsThere(const filesystem::HVFileLoaderConfig& loader) {
  const std::string path = SourceOf(loader);
  // The kind has to fit too: a folder named "launcher.hpk" is no package, and a file named
  // "script" is no script folder.
  return loader.loader == kPackageTag ? utils::PathExists(path) && !utils::IsDirectory(path) : utils::IsDirectory(path);
}

/// Why a source that is there could hold what another user put there.
std::optional<std::string> WhyNotTrusted(const std::string& work_dir, const std::string& source) {
  // A source below the working directory is handed over as the part behind it; one elsewhere, as
  // the patch package may be, goes in whole.
  const std::string relative = source.starts_with(work_dir + '\\') ? source.substr(work_dir.size() + 1) : source;
  return platform::WhyOthersCouldHaveMade(utils::Utf8ToUtf16(work_dir.c_str()).c_str(),
                                          utils::Utf8ToUtf16(relative.c_str()).c_str());
}

/// Whether the mounted scripts hold a sound package from this source.
bool IsMounted(const filesystem::HVFileLoaderConfig& source) {
  const auto scripts = GetScriptFileSystem()->Engine();
  for (std::uint64_t i = 0; i < scripts->LoaderCount(); ++i) {
    // Loaders of other kinds come out of the cast as null and are passed by.
    const auto* const loader = dynamic_cast<const filesystem::HVPackageFileLoader*>(scripts->GetLoader(i).get());
    // A new copy for each loader, since Standardize writes into it and each opener may have its
    // own standard form.
    std::string root = source.root;
    if (loader && loader->Opener() && loader->Opener()->Standardize(root, root) && loader->Root() == root) {
      // A loader with this root may still hold no package, which does not count as mounted.
      return loader->PackageCount() > 0;
    }
  }
  return false;
}

// The path is taken by value because Standardize overwrites it. One that the opener cannot
// standardise counts as unreadable.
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
  // With "C:\g" as the working directory, "%WORK_DIR%\a;%WORK_DIR%\b" becomes
  // "C:\g\a;%WORK_DIR%\b".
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

filesystem::HVFileSystemConfig TrustedScriptLoaders(const std::string& work_dir, const std::string& app_dir) {
  filesystem::HVFileSystemConfig config = ScriptLoaders(work_dir, app_dir);
  // True drops the loader. The rest keep their order, and with it the search order.
  std::erase_if(config.loaders, [&](const filesystem::HVFileLoaderConfig& loader) {
    const bool package = loader.loader == kPackageTag;
    // Made now, as its loader would, so that nobody else can make it first between the look and the mount.
    if (!package && !IsThere(loader)) utils::MakeDirectories(loader.root);
    // A missing package is not mounted either, so that nobody can put one there in between.
    if (!IsThere(loader)) return package;
    // This also covers a folder that was made just above.
    const auto why = WhyNotTrusted(work_dir, SourceOf(loader));
    if (why) {
      const std::string line =
          Shown(SourceOf(loader), work_dir) + " is passed over, and its modules are not run: " + *why + ".";
      log::CLogWarning(channels::launcher, line.c_str());
    }
    return why.has_value();
  });
  return config;
}

std::string FindScriptRoot(const filesystem::HVFileSystem& scripts) {
  for (std::uint64_t i = 0; i < scripts.LoaderCount(); ++i) {
    const auto loader = scripts.GetLoader(i);
    const io::Opener* const opener = loader->Opener();
    std::string root = loader->Root();
    // CanRead works on copies, so root is still the loader's own here. A hit in "engine" returns
    // the loader's root as well, not the engine folder.
    if (opener && (CanRead(*opener, root + "\\init.py") || CanRead(*opener, root + "\\engine\\init.py"))) {
      opener->Standardize(root, root);
      return root;
    }
  }
  return "script";
}

std::string DescribeScriptSources(const std::string& work_dir, const std::string& app_dir) {
  std::set<std::string> read;
  std::string places;
  // The full list, not the trusted one, so that sources which were passed over are named as well.
  for (const filesystem::HVFileLoaderConfig& loader : ScriptLoaders(work_dir, app_dir).loaders) {
    const bool package = loader.loader == kPackageTag;
    const std::string path = SourceOf(loader);
    const char* state = " (there)";
    // The order of the tests matters: a package that was passed over is not mounted either, and
    // would be called damaged if that were asked first.
    if (!IsThere(loader)) {
      state = " (missing)";
    } else if (WhyNotTrusted(work_dir, path)) {
      state = " (passed over)";
    } else if (package && !IsMounted(loader)) {
      state = " (damaged)";
    }
    // Missing sources are entered too, so that a file with nearly the right name is still
    // recognised below.
    read.insert(path);
    // The parts read like "launcher.hpk (there), script/ (missing)".
    places += (places.empty() ? "" : ", ") + Shown(path, work_dir) + (package ? "" : "/") + state;
  }

  std::string unread;
  for (const std::string& folder : {work_dir, utils::DocumentsDirectory(work_dir)}) {
    std::vector<std::string> entries;
    utils::ListDirectory(folder, entries);
    for (const std::string& entry : entries) {
      if (LooksLikeASource(entry, read)) unread += (unread.empty() ? "" : ", ") + Shown(entry, work_dir);
    }
  }

  std::string line = "Modules are looked for in " + platform::HostPath(work_dir) + ": " + places +
                     ". A game needs a module init there: init.py at the top of a package or in script/, with a "
                     "function init(argument).";
  if (!unread.empty()) line += " Not read, for their names: " + unread + ".";
  return line;
}

ScriptPathGroup& ScriptPathGroup::Instance() {
  static ScriptPathGroup group = {"script_discrete", {}, {}, {}};
  return group;
}

bool ScriptPathGroup::SetUp() {
  // The insertion doubles as the test for an earlier call: a name already in the set ends the call
  // before folders and entries are touched.
  if (!names_set_up.insert(name).second) return true;
  const std::string work_dir = utils::WorkingDirectoryOrEmpty();
  folders = {"%WORK_DIR%\\script", "%WORK_DIR%\\script\\lib"};
  for (std::string& folder : folders) {
    ExpandPathVariables(folder, utils::GetExecutableDirectory(), work_dir, utils::DocumentsDirectory(work_dir));
  }
  entries.emplace_back(name, "");
  return true;
}

// The first of several equal keys wins. The pointer leads into entries, so adding to that vector
// may invalidate it.
const std::string* ScriptPathGroup::Find(const std::string& key) const {
  const auto found = std::ranges::find(entries, key, &decltype(entries)::value_type::first);
  return found == entries.end() ? nullptr : &found->second;
}

PyObject* load_package(PyObject*, PyObject* arguments) {
  const char* name;
  // PyArg_ParseTuple has already set the exception when it fails, so null is enough to raise it.
  if (!PyArg_ParseTuple(arguments, "s", &name)) return nullptr;
  // An empty name gives False without asking the package manager.
  return PyBool_FromLong(*name && hvio3::PackageManager::Instance()->LoadPackage(name));
}

}  // namespace halvo::game
