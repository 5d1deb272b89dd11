// The two interfaces of the device layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "hvio3/export.h"

namespace halvo::hvio3 {

/// An open file. It belongs to whoever opened it, who ends it with `Release`, and to one thread at a time. It does not
/// depend on its device. Once closed, it answers every call with 0 or null.
class HVIO3_API IFile {
 public:
  /// Closes the file, if need be, and destroys this object.
  virtual void Release() = 0;
  virtual void Close() = 0;

  virtual std::uint64_t Length() = 0;

  /// The whole content, for a file that has it in memory; otherwise null.
  virtual std::byte* Buffer() = 0;
  virtual std::shared_ptr<char> SharedBuffer() = 0;

  virtual std::uint64_t Read(void* destination, std::uint64_t count) = 0;
  virtual std::uint64_t Write(const void* source, std::uint64_t count) = 0;

  /// `origin` is a `Stream::SeekOrigin`. Gives the position afterwards, whether or not it moved.
  virtual std::uint64_t Seek(std::int64_t offset, int origin) = 0;

  /// The content from the position on, for a file that has it in memory.
  virtual std::byte* ContinuousData() = 0;
  virtual std::uint64_t ContinuousDataLength() = 0;

 protected:
  // Defined in the library, so that the class's vtable and type information live there alone.
  virtual ~IFile();
};

/// The base of the files that keep none of their content in memory.
class HVIO3_API StreamedFile : public IFile {
 public:
  std::byte* Buffer() final { return nullptr; }
  std::shared_ptr<char> SharedBuffer() final { return nullptr; }
  std::byte* ContinuousData() final { return nullptr; }
  std::uint64_t ContinuousDataLength() final { return 0; }

 protected:
  // Defined in the library, so that the class's vtable and type information live there alone.
  ~StreamedFile() override;
};

struct FileReleaser {
  void operator()(IFile* file) const { file->Release(); }
};

using UniqueFile = std::unique_ptr<IFile, FileReleaser>;

/// A source of files. Every operation takes the whole path, device prefix included. What a device cannot do gives
/// false, null or nothing, and none throws. Each device says how far it is thread-safe.
class HVIO3_API IFileDevice {
 public:
  virtual bool Exists(std::string_view path) = 0;
  virtual bool IsFile(std::string_view path) = 0;
  virtual bool IsDir(std::string_view path) = 0;
  virtual std::string GetRealPath(std::string_view path) = 0;

  /// The caller owns the file, and ends it with `Release`.
  virtual IFile* OpenRead(std::string_view path) = 0;

  /// An empty file to write, in the place of any that was there.
  virtual IFile* OpenNew(std::string_view path) = 0;

  virtual bool Remove(std::string_view path) = 0;
  virtual bool RemoveAll(std::string_view path) = 0;

  /// Also makes the directories that lead to it. False when it exists already, and when its real path is relative.
  virtual bool CreateDir(std::string_view path) = 0;

  /// Appends the entries of a directory, relative to it and joined with '/'. Either vector may be null, and both may be
  /// the same.
  virtual void WalkDir(std::string_view path, std::vector<std::string>* files, std::vector<std::string>* directories,
                       bool recursive) = 0;

  /// `path` is the root of a loader; "" means all of them.
  virtual void ReloadPackage(std::string_view path) = 0;
  virtual void UnloadPackage(std::string_view path) = 0;

 protected:
  // Defined in the library, so that the class's vtable and type information live there alone.
  virtual ~IFileDevice();
};

}  // namespace halvo::hvio3
