#pragma once

#include <map>
#include <memory>
#include <string>

#include "hvfilesystem/file_system.h"
#include "launcher/file_system.h"

namespace halvo::game {

class FileSystemMgr final : public IFileSystemMgr {
 public:
  /// The first use gives the file layers their log channel, FILESYSTEM.
  static FileSystemMgr* Instance();

  /// Replaces any file system of that name.
  void Register(const std::string& name, std::shared_ptr<filesystem::HVFileSystem> file_system);

  bool HasFile(const char* name, const char* path) override;
  IFile* Open(const char* name, const char* path, bool stream) override;
  bool ReloadPackage(const char* package_path) override;
  bool UnloadPackage(const char* package_path) override;
  void ReloadPackages() override;

 private:
  FileSystemMgr();

  filesystem::HVFileSystem* Find(const char* name) const;

  std::map<std::string, std::shared_ptr<filesystem::HVFileSystem>> file_systems_;
};

}  // namespace halvo::game
