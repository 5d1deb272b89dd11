/*
 * Keeps engine file systems under names and forwards to them. A query names one file system and
 * needs both a known name and a path with a standard form, or it gives false or null; no aliases
 * are applied here. Package operations go to every registered file system instead, in order of
 * name.
 */
#include "game/file_system_mgr.h"

#include "game/file.h"
#include "game/virtual_path.h"
#include "hvio/log_channel.h"
#include "hvlogbase/log.h"
#include "utils/log_channels.h"

namespace halvo::game {

FileSystemMgr* FileSystemMgr::Instance() {
  static FileSystemMgr manager;
  return &manager;
}

FileSystemMgr::FileSystemMgr() { io::LogChannel = log::RegisterChannel("FILESYSTEM"); }

void FileSystemMgr::Register(const std::string& name, std::shared_ptr<filesystem::HVFileSystem> file_system) {
  file_systems_[name] = std::move(file_system);
}

// The pointer is borrowed from the map, so registering another file system under that name may end
// its life. The name must not be null, since a `std::string` is built from it for the search.
filesystem::HVFileSystem* FileSystemMgr::Find(const char* name) const {
  const auto found = file_systems_.find(name);
  return found == file_systems_.end() ? nullptr : found->second.get();
}

bool FileSystemMgr::HasFile(const char* name, const char* path) {
  filesystem::HVFileSystem* const file_system = Find(name);
  const auto standard = StandardForm(path);
  return file_system && standard && file_system->HasFile(*standard);
}

IFile* FileSystemMgr::Open(const char* name, const char* path, bool stream) {
  filesystem::HVFileSystem* const file_system = Find(name);
  const auto standard = StandardForm(path);
  return file_system && standard ? File::Wrap(file_system->Open(*standard, stream)) : nullptr;
}

bool FileSystemMgr::ReloadPackage(const char* package_path) {
  // Each file system is asked, whether or not it holds the package, and the result is true even
  // when none is registered.
  for (const auto& [name, file_system] : file_systems_) file_system->Reload(PackageRoot(package_path));
  return true;
}

bool FileSystemMgr::UnloadPackage(const char* package_path) {
  for (const auto& [name, file_system] : file_systems_) file_system->Unload(PackageRoot(package_path));
  return true;
}

void FileSystemMgr::ReloadPackages() {
  log::LogWarning(channels::launcher, ">>>>>>ReloadPackages::Start<<<<<<<");
  for (const auto& [name, file_system] : file_systems_) {
    // Here the package is the file system's own name: the one registered as "res" reloads "res".
    file_system->Reload(name);
    log::LogWarning(channels::launcher, ">>>>>>Reload Package %s<<<<<<<", name.c_str());
  }
  log::LogWarning(channels::launcher, ">>>>>>ReloadPackages::End<<<<<<<");
}

}  // namespace halvo::game
