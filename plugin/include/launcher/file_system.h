// The game's view of the virtual file systems.
//
// Paths take either separator and are standardised first; one that cannot be fails without a log line. Lookups may come
// from any thread, as long as nobody changes aliases, listeners or roots meanwhile.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace halvo::game {

/// An open file, for one thread at a time. Its holder ends it with `Release`.
class IFile {
 public:
  /// The whole contents, which live as long as the file; null for a stream.
  virtual char* GetBuffer() = 0;
  /// The same contents, shared, so they may outlive the file.
  virtual std::shared_ptr<char> GetSharedBuffer() = 0;
  virtual std::uint64_t GetSize() = 0;
  /// Gives the number of bytes copied.
  virtual std::uint64_t Read(void* buffer, std::uint64_t size) = 0;
  virtual std::uint64_t Tell() = 0;
  /// Whether the file is read from its package on demand.
  virtual bool IsStream() = 0;
  virtual bool Eof() = 0;
  /// The origin is 0 for the start, 1 for the position and 2 for the end. A seek that fails changes nothing.
  virtual void Seek(std::int32_t offset, int origin) = 0;
  virtual void Release() = 0;
  /// For a stream: the descriptor of its package, and where in that the file starts. When the package carries a hash
  /// or a CRC of the file, the rest of the file is read for it first, and a file that fails it gives false.
  virtual bool GetFileDescriptor(int* descriptor, std::uint64_t* offset) = 0;
  virtual ~IFile() = default;
};

/// The arguments mean whatever the sender and its listeners agree on.
using FileListener = void (*)(void* subject, bool flag, void* detail);

class IFileSystem {
 public:
  /// Null when no loader has the file. Aliases apply here, but not to the four lookups that follow.
  virtual IFile* Open(const char* path, const char* ignored, bool stream) = 0;
  virtual bool HasFile(const char* path, const char* ignored) = 0;
  /// From a virtual path to the real one, and back. Empty when there is none.
  virtual std::string AbsolutePath(const char* path) = 0;
  virtual std::string RelativePath(const char* absolute_path) = 0;
  /// -1 when there is no such file.
  virtual std::int64_t GetTimestamp(const char* path) = 0;

  /// Both take a package's real path, with or without its extension, and are always true.
  virtual bool Reload(const char* package_path) = 0;
  virtual bool Unload(const char* package_path) = 0;

  /// The working directory at the time of construction.
  virtual const char* GetRootDirectory() = 0;

  /// A listener may be added several times; removing takes the first of them away.
  virtual void AddListener(FileListener listener) = 0;
  virtual void RemoveListener(FileListener listener) = 0;

  /// Always true.
  virtual bool IsValid() = 0;
  /// The same as `GetRootDirectory`.
  virtual const char* GetSearchRoot() = 0;
  /// The search root of whichever file system was asked first.
  virtual const char* GetSearchRootText() = 0;

  /// Replace an alias at the start of the path by its target, and the other way round. The first alias in byte order
  /// wins, and it matches bytes, not components: "data" also rewrites "database".
  virtual std::string ApplyAliases(const std::string& path) = 0;
  virtual std::string RevertAliases(const std::string& path) = 0;

  virtual void SetCczDecryptKey(const unsigned char (&key)[16]) = 0;
  virtual ~IFileSystem() = default;
};

/// The virtual file systems by name: "res" and "script". No aliases apply.
class IFileSystemMgr {
 public:
  virtual bool HasFile(const char* name, const char* path) = 0;
  virtual IFile* Open(const char* name, const char* path, bool stream) = 0;
  /// As `IFileSystem::Reload` and `Unload`, in every file system.
  virtual bool ReloadPackage(const char* package_path) = 0;
  virtual bool UnloadPackage(const char* package_path) = 0;
  /// In each file system, reloads the loader over the working directory's folder of the file system's name.
  virtual void ReloadPackages() = 0;
  virtual ~IFileSystemMgr() = default;
};

}  // namespace halvo::game
