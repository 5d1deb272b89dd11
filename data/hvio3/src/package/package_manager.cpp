/*
 * Finds packages by name in a list of search directories, loads their manifests and gathers the
 * plugins these declare. Loading a package first loads its dependencies, then sets up its file
 * system entries and appends it to packages_, while positions_ maps its name to its index there.
 * Lookups by name and the plugin scan both start by filling search_directories_, so no separate
 * set-up call is needed. The plugin scan reads manifests directly and does not load the packages.
 */
#include "hvio3/package_manager.h"

#include <algorithm>
#include <set>

#include "hvio3/data_convert.h"
#include "hvio3/file_system.h"
#include "hvio3/json_data_loader.h"
#include "hvio3/path.h"
#include "path/variables.h"

namespace halvo::hvio3 {
namespace {

constexpr std::string_view kManifestName = "halvo_package.json";
constexpr std::string_view kPackagesFolder = "packages";
constexpr std::string_view kSearchPathFile = "packages.json";

std::string DirectoryOf(std::string_view manifest_path) { return FormatPath(GetDirName(manifest_path)); }

/// The strings of a list, without the empty ones and the items of other kinds.
std::vector<std::string> StringsOf(const VariantData& value) {
  std::vector<std::string> strings;
  const auto list = ValueOr<ListData>(value);
  for (std::uint64_t i = 0; i < list.Size(); ++i) {
    if (auto text = ValueOr<std::string>(list.GetVariantItem(i)); !text.empty()) strings.push_back(std::move(text));
  }
  return strings;
}

PackagePluginConfig ReadPlugin(const std::string& package, const DictData& declaration) {
  const auto text = [&](const char* key) { return ValueOr<std::string>(declaration.GetVariantItem(key)); };
  return {.package = package,
          .name = text("name"),
          .host = text("host"),
          .description = text("description"),
          .entry = text("entry"),
          .entry_preload = text("entry_preload"),
          .deps = StringsOf(declaration.GetVariantItem("deps")),
          .auto_load = ValueOr<bool>(declaration.GetVariantItem("auto_load"))};
}

void AddPlugins(const std::string& package, const std::string& manifest_path, const std::string& host,
                std::vector<PackagePluginConfig>& plugins) {
  JsonDataLoader loader;
  if (!loader.LoadFromFile(manifest_path)) return;
  const auto declarations = ValueOr<ListData>(ValueOr<DictData>(loader.GetRoot()).GetVariantItem("plugins"));
  for (std::uint64_t i = 0; i < declarations.Size(); ++i) {
    const auto declaration = ValueOr<DictData>(declarations.GetVariantItem(i));
    if (!declaration) continue;
    // The host has to match exactly, and a declaration without one has an empty host.
    if (auto plugin = ReadPlugin(package, declaration); plugin.host == host) plugins.push_back(std::move(plugin));
  }
}

}  // namespace

void PackageEnvVariables::Expand(std::string& root) {
  // The variable has to be replaced before joining. With the package at "D:/p",
  // "%PACKAGE_DIR%/data" becomes "D:/p/data", whose device makes AppendPath keep it as it is,
  // while a plain "data" is put below the package and gives the same result.
  ReplaceVariable(root, "%PACKAGE_DIR%", package_->path);
  root = AppendPath(package_->path, root);
}

PackageManager* PackageManager::Instance() {
  static PackageManager instance;
  return &instance;
}

bool PackageManager::LoadPackage(const std::string& name) {
  // The name is entered as not loaded before any work starts. If two packages depend on each
  // other, the inner call finds the entry and returns false instead of recursing for ever. A
  // failed load leaves the entry too, so later calls return false without searching again.
  const auto [position, is_new] = positions_.try_emplace(name, kNotLoaded);
  if (!is_new) return position->second != kNotLoaded;

  JsonDataLoader loader;
  const std::vector<std::string> candidates = ManifestCandidates(name);
  // The search loads as it goes, so the loader ends up holding the first manifest that could be
  // read.
  const auto manifest_path =
      std::ranges::find_if(candidates, [&](const auto& path) { return loader.LoadFromFile(path); });
  const auto manifest = ValueOr<DictData>(loader.GetRoot());
  // This also guards the dereference below, because manifest_path is the end iterator when no
  // candidate could be loaded.
  if (!manifest) return false;

  PackageConfig package{name, DirectoryOf(*manifest_path)};
  // Dependencies come first, so their file system entries are set up before this package's own.
  // Their results are not looked at: a missing dependency does not stop the package.
  for (const std::string& dependency : StringsOf(manifest.GetVariantItem("deps"))) LoadPackage(dependency);
  PackageEnvVariables variables(package);
  SetupFileSystem(ValueOr<ListData>(manifest.GetVariantItem("filesystem")), &variables);

  // The index is taken after the dependencies have been appended. If A needs B and nothing is
  // loaded yet, B gets 0 and A gets 1.
  position->second = static_cast<int>(packages_.size());
  packages_.push_back(std::move(package));
  return true;
}

bool PackageManager::IsPackageLoaded(const std::string& name) const {
  const auto position = positions_.find(name);
  return position != positions_.end() && position->second != kNotLoaded;
}

PackageConfig* PackageManager::GetPackageConfig(const std::string& name) {
  return IsPackageLoaded(name) ? &packages_[positions_.at(name)] : nullptr;
}

// Works for packages that are not loaded too: it then looks for a manifest on disk, without
// reading it, and gives an empty string if there is none.
std::string PackageManager::GetPackagePath(const std::string& name) {
  if (const PackageConfig* const package = GetPackageConfig(name)) return package->path;
  for (const std::string& manifest_path : ManifestCandidates(name)) {
    if (Exists(manifest_path)) return DirectoryOf(manifest_path);
  }
  return {};
}

bool PackageManager::FindPlugins(const std::string& host) {
  InitPackageSearchPath();
  std::set<std::string> seen;  // Two search directories may be the same one.
  for (const std::string& directory : search_directories_) {
    for (const std::string& package : ListDir(directory, /*recursive=*/false, /*files=*/false, /*directories=*/true)) {
      // Normalising makes different spellings of a directory compare equal in the set, as with
      // "a/./packages" and "a/packages".
      const std::string manifest_path = AppendPath(FormatPath(AppendPath(directory, package)), kManifestName);
      if (seen.insert(manifest_path).second) AddPlugins(package, manifest_path, host, plugins_);
    }
  }
  return false;
}

void PackageManager::InitPackageSearchPath() {
  // The two default directories are set on the first call, so a list that is not empty means the
  // set-up is done and the search path file is not read again.
  if (!search_directories_.empty()) return;
  search_directories_ = {AppendPath(GetWorkDir(), kPackagesFolder), AppendPath(GetAppDir(), kPackagesFolder)};

  JsonDataLoader loader;
  if (!loader.LoadFromFile(AppendPath(GetAppDir(), kSearchPathFile))) return;
  for (const std::string& entry : StringsOf(ValueOr<DictData>(loader.GetRoot()).GetVariantItem("search_path"))) {
    // An entry that names a device replaces the work directory, and one that starts with a slash
    // keeps only the work directory's device.
    search_directories_.push_back(AppendPath(GetWorkDir(), entry));
  }
}

// The order is the search order, so a package below the work directory hides one of the same name
// below the application directory.
std::vector<std::string> PackageManager::ManifestCandidates(const std::string& name) {
  InitPackageSearchPath();
  std::vector<std::string> candidates;
  for (const std::string& directory : search_directories_) {
    candidates.push_back(AppendPath(AppendPath(directory, name), kManifestName));
  }
  return candidates;
}

}  // namespace halvo::hvio3
