#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hvfilesystem/file_system.h"
#include "launcher/file_system.h"

namespace halvo::game {

/// An engine file system, which starts without loaders, plus aliases and listeners.
class FileSystem : public IFileSystem {
 public:
  FileSystem();

  IFile* Open(const char* path, const char* ignored, bool stream) override;
  bool HasFile(const char* path, const char* ignored) override;
  std::string AbsolutePath(const char* path) override;
  std::string RelativePath(const char* absolute_path) override;
  std::int64_t GetTimestamp(const char* path) override;
  bool Reload(const char* package_path) override;
  bool Unload(const char* package_path) override;
  const char* GetRootDirectory() override { return root_.c_str(); }
  void AddListener(FileListener listener) override;
  void RemoveListener(FileListener listener) override;
  bool IsValid() override { return true; }
  const char* GetSearchRoot() override { return root_.c_str(); }
  const char* GetSearchRootText() override;
  std::string ApplyAliases(const std::string& path) override;
  std::string RevertAliases(const std::string& path) override;
  void SetCczDecryptKey(const unsigned char (&key)[16]) override;

  // `IResFileSystem` describes these.
  virtual void MakeStandard(std::string& output, const char* path);
  virtual bool Validate(const char* path);
  virtual bool Invalidate(const char* path);
  virtual int ValidateDir(const char* directory, bool recursive);
  virtual bool Save(const char* path, const char* data, std::uint64_t size);
  virtual int Remove(const char* path);
  virtual int RemoveAll(const char* path);

  /// Enters the alias with either kind of separator. An alias keeps its first target; null and "" are ignored.
  virtual void AddAlias(const char* target, const char* alias);

  /// Only logs that it is deprecated.
  void SetSearchRoot(const char* root);

  const std::vector<FileListener>& Listeners() const { return listeners_; }
  /// Never empty.
  const std::shared_ptr<filesystem::HVFileSystem>& Engine() const { return engine_; }

 private:
  std::vector<FileListener> listeners_;
  const std::string root_;
  const std::shared_ptr<filesystem::HVFileSystem> engine_;
  std::map<std::string, std::string> aliases_;
};

FileSystem* GetGameFileSystem();
FileSystem* GetScriptFileSystem();

}  // namespace halvo::game
