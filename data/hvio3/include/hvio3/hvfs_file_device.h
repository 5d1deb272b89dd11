// Files and a device over a virtual file system.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hvfilesystem/file_system.h"
#include "hvio3/file.h"

namespace halvo::hvio3 {

/// Keeps its virtual file alive, and is made with `new`. It only reads.
class HVIO3_API HvfsFile final : public StreamedFile {
 public:
  explicit HvfsFile(std::shared_ptr<filesystem::HVFile> file) : file_(std::move(file)) {}

  void Release() override { delete this; }
  void Close() override;

  std::uint64_t Length() override;
  std::uint64_t Read(void* destination, std::uint64_t count) override;
  std::uint64_t Write(const void*, std::uint64_t) override { return 0; }

  /// Only the low 32 bits of the offset count.
  std::uint64_t Seek(std::int64_t offset, int origin) override;

 private:
  ~HvfsFile() = default;

  std::shared_ptr<filesystem::HVFile> file_;
};

/// Shares its file system. Thread-safe.
///
/// It knows only files, and cannot make them: no path is a directory and a walk finds nothing. A path that would leave
/// the loaders' roots, through ".." or a drive, names nothing.
class HVIO3_API HvfsFileDevice final : public IFileDevice {
 public:
  explicit HvfsFileDevice(std::shared_ptr<filesystem::HVFileSystem> file_system)
      : file_system_(std::move(file_system)) {}

  /// Lives at least as long as the device.
  filesystem::HVFileSystem* GetFileSystem() const { return file_system_.get(); }

  /// The path, device prefix included, as the file system takes it: in the standard form where it has one. Nothing
  /// for a path that would leave the loaders' roots.
  static std::optional<std::string> VirtualPath(std::string_view path);

  /// `VirtualPath(path + ending)` for each ending, from one standardisation of `path`. An ending is a name's end,
  /// such as ".py", or a separator and a name, such as "/__init__.py". Nothing where an ending could change what the
  /// path's last part reads as (one that is empty, "." or ".."), where the path has no standard form, and where it
  /// would leave the roots: each whole path is then `VirtualPath`'s to judge.
  static std::optional<std::vector<std::string>> VirtualPaths(std::string_view path,
                                                              std::span<const std::string> endings);

  bool Exists(std::string_view path) override { return IsFile(path); }
  bool IsFile(std::string_view path) override;
  bool IsDir(std::string_view) override { return false; }
  std::string GetRealPath(std::string_view path) override;

  IFile* OpenRead(std::string_view path) override;
  IFile* OpenNew(std::string_view) override { return nullptr; }

  bool Remove(std::string_view path) override;
  bool RemoveAll(std::string_view path) override;
  bool CreateDir(std::string_view) override { return false; }
  void WalkDir(std::string_view, std::vector<std::string>*, std::vector<std::string>*, bool) override {}

  void ReloadPackage(std::string_view path) override;
  void UnloadPackage(std::string_view path) override;

 private:
  std::shared_ptr<filesystem::HVFileSystem> file_system_;
};

}  // namespace halvo::hvio3
