// Packages: directories with a manifest, "halvo_package.json". docs/data-formats.md describes it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "hvio3/export.h"
#include "hvio3/file_system_entries.h"

namespace halvo::hvio3 {

struct PackageConfig {
  std::string name;
  std::string path;  ///< The package's directory, as `FormatPath` gives it, with a closing '/'.
};

struct PackagePluginConfig {
  std::string package;
  std::string name;
  std::string host;
  std::string description;
  std::string entry;
  std::string entry_preload;
  std::vector<std::string> deps;
  bool auto_load = false;
};

/// Replaces the first "%PACKAGE_DIR%" of a root, and puts a relative root under the package. Borrows the record.
class HVIO3_API PackageEnvVariables final : public IEnvVariables {
 public:
  explicit PackageEnvVariables(const PackageConfig& package) : package_(&package) {}

  void Expand(std::string& root) override;

 private:
  const PackageConfig* package_;
};

/// Finds packages by name and loads each once. Not thread-safe.
///
/// It searches "packages" in the working directory, then in the program's directory, then each "search_path" of the
/// file "packages.json" beside the program.
class HVIO3_API PackageManager {
 public:
  /// The one manager, which lives until the process ends.
  static PackageManager* Instance();

  /// Loads the package's dependencies, whose failures are ignored, and sets up its file-system entries. False when no
  /// usable manifest is found, then and ever after, and while the package is itself being loaded.
  bool LoadPackage(const std::string& name);
  bool IsPackageLoaded(const std::string& name) const;

  /// Null unless the package is loaded. Valid until the next package is.
  PackageConfig* GetPackageConfig(const std::string& name);

  /// The package's directory, whether or not it is loaded; "" when there is none.
  std::string GetPackagePath(const std::string& name);

  /// Dependencies come before the packages that need them.
  std::vector<PackageConfig>& GetPackageList() { return packages_; }

  /// Appends to the plug-in list what any package, loaded or not, declares for the host. Always gives false.
  bool FindPlugins(const std::string& host);
  std::vector<PackagePluginConfig>& GetPluginList() { return plugins_; }

 private:
  static constexpr int kNotLoaded = -1;

  void InitPackageSearchPath();
  std::vector<std::string> ManifestCandidates(const std::string& name);

  std::vector<PackageConfig> packages_;
  std::map<std::string, int> positions_;  ///< In `packages_`; `kNotLoaded` during a load and after a failed one.
  std::vector<std::string> search_directories_;
  std::vector<PackagePluginConfig> plugins_;
};

}  // namespace halvo::hvio3
