// What the tags of a loader configuration stand for. The registries are process-wide and have no lock: change them
// before file systems are used from several threads.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "hvfilesystem/loader.h"

namespace halvo::filesystem {

/// Keeps an opener under its tag. Logs an error and gives false for null and for a tag that is built in or taken.
HVFILESYSTEM_API bool RegisterOpener(const std::shared_ptr<io::Opener>& opener);
/// Loaders do not own their opener: drop those that use it first.
HVFILESYSTEM_API void UnregisterOpener(const std::string& tag);
/// False for the built-in tags.
HVFILESYSTEM_API bool IsOpenerRegistered(const std::string& tag);

/// Creators by tag, which it does not own. It starts with "discrete", "indexed_discrete", "hpk", "zip" and "ppk".
class HVFILESYSTEM_API HVFileLoaderCreatorManager {
 public:
  /// The one manager, which lives until the process ends.
  static HVFileLoaderCreatorManager* Instance();

  /// Logs an error and gives false for null and for a tag that is taken. The creator must outlive its registration.
  bool RegisterCreator(HVFileLoaderCreator* creator);
  void UnRegisterCreator(const std::string& tag);
  void UnRegisterCreator(HVFileLoaderCreator* creator);
  /// Null for an unknown tag.
  HVFileLoaderCreator* GetCreator(const std::string& tag) const;

 private:
  HVFileLoaderCreatorManager();

  std::map<std::string, HVFileLoaderCreator*> creators_;
};

}  // namespace halvo::filesystem
