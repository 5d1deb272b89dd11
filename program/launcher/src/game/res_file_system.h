#pragma once

#include "game/file_system.h"
#include "launcher/res_file_system.h"

namespace halvo::game {

/// By the text after the last '.', in any letter case.
bool IsImageFile(const char* path);
/// Null counts as ASCII.
bool IsAsciiText(const char* text);

class ResFileSystem : public IResFileSystem {
 public:
  /// Works on the registry's "fileSystem", which has to be there already.
  ResFileSystem();

  const char* GetDefaultRoot() override;
  const char* GetLoaderRoot(int index) override;
  std::uint64_t GetLoaderCount() override;
  void SetRoot(const char* path) override;
  bool MakeRelativePath(std::string& base_and_result, const char* path) override;
  bool MakeResourcePath(std::string& output, const char* path) override;
  bool MakeFullPath(std::string& output, const char* path) override;
  bool IsRelative(const char* path) override;
  bool IsInRoot(const char* path) override;
  std::string AbsolutePath(const char* path) override;
  void SetFlag(int flag) override { flag_ = flag; }

  void MakeStandard(std::string& output, const char* path) override { files_->MakeStandard(output, path); }
  bool Validate(const char* path) override { return files_->Validate(path); }
  bool Invalidate(const char* path) override { return files_->Invalidate(path); }
  int ValidateDir(const char* directory, bool recursive) override { return files_->ValidateDir(directory, recursive); }
  bool HasFile(const char* path, const char* ignored) override { return files_->HasFile(path, ignored); }
  std::int64_t GetTimestamp(const char* path) override { return files_->GetTimestamp(path); }
  IFile* Open(const char* path, const char* ignored, bool stream) override {
    return files_->Open(path, ignored, stream);
  }
  bool Save(const char* path, const char* data, std::uint64_t size) override { return files_->Save(path, data, size); }
  int Remove(const char* path) override { return files_->Remove(path); }
  int RemoveAll(const char* path) override { return files_->RemoveAll(path); }
  void AddListener(FileListener listener) override { files_->AddListener(listener); }
  void RemoveListener(FileListener listener) override { files_->RemoveListener(listener); }
  virtual void AddAlias(const char* target, const char* alias) { files_->AddAlias(target, alias); }

  /// Warns when `path` is relative and either text is not ASCII. The second may be null.
  void CheckPathCharacters(const char* path, const char* second_path);

  /// Standardises a path, or a relative path and the directory that it is meant in. Whichever of them locates the file
  /// is put below the root if it is relative, with a warning if it leads out of it. Always true.
  bool ResolvePaths(std::string& output, std::string& second_output, const char* path, const char* second_path);

  /// Calls the game file system's listeners, in their order.
  void NotifyListeners(void* subject, bool flag, void* detail);

 private:
  /// The standard form of the root and a relative path, or of an absolute path alone.
  std::string Locate(const char* path);
  void WarnIfOutsideRoot(const char* path, const char* shown);

  std::string root_ = "res";
  FileSystem* const files_;
  int flag_ = 0;
  std::string default_root_;
  std::string loader_root_;
};

/// For a process without graphics: it opens no image and saves nothing, although saving reports success.
class SC_ResFileSystem final : public ResFileSystem {
 public:
  IFile* Open(const char* path, const char* ignored, bool stream) override;
  bool Save(const char*, const char*, std::uint64_t) override { return true; }
};

ResFileSystem* GetResFileSystem();
SC_ResFileSystem* GetScResFileSystem();

}  // namespace halvo::game
