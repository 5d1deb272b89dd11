#pragma once

#include <cstdint>
#include <string>

#include "launcher/file_system.h"

namespace halvo::game {

/// The game file system, with a root directory for resources and the conversions between resource paths and full ones.
/// One thread at a time. An output may be the string that the path points into.
class IResFileSystem {
 public:
  virtual ~IResFileSystem() = default;

  /// The folder "res" of the game's directory. The text lives until the next call.
  virtual const char* GetDefaultRoot() = 0;
  /// Null for an index out of range. The text lives until the next call.
  virtual const char* GetLoaderRoot(int index) = 0;
  virtual std::uint64_t GetLoaderCount() = 0;

  /// The root starts as "res".
  virtual void SetRoot(const char* path) = 0;
  /// Replaces the base directory by the way from it to `path`; a relative path stays as it is. On another drive there
  /// is no way: the result is false, and the text is the normalised path.
  virtual bool MakeRelativePath(std::string& base_and_result, const char* path) = 0;
  /// The path from the working directory, less a leading "res\". Always true.
  virtual bool MakeResourcePath(std::string& output, const char* path) = 0;
  /// The canonical form, with a relative path taken from the root. Always true.
  virtual bool MakeFullPath(std::string& output, const char* path) = 0;
  virtual bool IsRelative(const char* path) = 0;

  /// The standard form of a virtual path, or the path itself when it has none.
  virtual void MakeStandard(std::string& output, const char* path) = 0;
  /// Tell indexed loaders that a file, or a directory's files, have come or gone. `ValidateDir` counts those that
  /// cared.
  virtual bool Validate(const char* path) = 0;
  virtual bool Invalidate(const char* path) = 0;
  virtual int ValidateDir(const char* directory, bool recursive) = 0;
  virtual bool HasFile(const char* path, const char* ignored) = 0;
  /// With forward slashes.
  virtual std::string AbsolutePath(const char* path) = 0;
  virtual std::int64_t GetTimestamp(const char* path) = 0;
  virtual IFile* Open(const char* path, const char* ignored, bool stream) = 0;
  virtual bool Save(const char* path, const char* data, std::uint64_t size) = 0;
  /// Both apply aliases, and give the number of loaders that removed something.
  virtual int Remove(const char* path) = 0;
  virtual int RemoveAll(const char* path) = 0;

  /// Whether the full path is the root or lies below it.
  virtual bool IsInRoot(const char* path) = 0;
  virtual void AddListener(FileListener listener) = 0;
  virtual void RemoveListener(FileListener listener) = 0;
  /// The flag is kept, and has no effect.
  virtual void SetFlag(int flag) = 0;
};

}  // namespace halvo::game
