// Files and a device over an opener of hvio.
#pragma once

#include <optional>

#include "hvio/opener.h"
#include "hvio3/file.h"

namespace halvo::hvio3 {

struct Place;

/// Owns its stream, and is made with `new`. It either reads or writes; the other gives 0, and so does an error.
class HVIO3_API NativeFile final : public StreamedFile {
 public:
  explicit NativeFile(io::Input* input) : stream_(input), readable_(true) {}
  explicit NativeFile(io::Output* output) : stream_(output), readable_(false) {}

  void Release() override { delete this; }
  void Close() override { stream_.reset(); }

  /// The size that the file had when it was opened.
  std::uint64_t Length() override;
  std::uint64_t Read(void* destination, std::uint64_t count) override;
  std::uint64_t Write(const void* source, std::uint64_t count) override;

  /// Only the low 32 bits of the offset count.
  std::uint64_t Seek(std::int64_t offset, int origin) override;

 private:
  ~NativeFile() = default;

  std::unique_ptr<io::Stream> stream_;
  bool readable_;
};

/// Borrows its opener, and is as thread-safe as that is.
///
/// Without a root, a path goes to the opener whole. With one, what follows the device prefix is taken under the root,
/// and a path that would leave it (through "..", a second leading separator or a drive) names nothing. What removes,
/// writes or creates follows only the links of the user, of root or of their folder's owner on its way, below the
/// root or, without one, from the top of the drive, and removes a link as a link (platform/beneath.h has the rules);
/// what reads follows links.
class HVIO3_API NativeFileDevice final : public IFileDevice {
 public:
  explicit NativeFileDevice(io::Opener* opener, std::string_view root = {}) : opener_(opener), root_(root) {}

  bool Exists(std::string_view path) override { return IsFile(path) || IsDir(path); }
  bool IsFile(std::string_view path) override;
  bool IsDir(std::string_view path) override;
  std::string GetRealPath(std::string_view path) override { return Resolve(path).value_or(""); }

  IFile* OpenRead(std::string_view path) override;

  /// Makes the directories that lead to the file.
  IFile* OpenNew(std::string_view path) override;

  bool Remove(std::string_view path) override;
  bool RemoveAll(std::string_view path) override;
  bool CreateDir(std::string_view path) override;

  /// A directory's descendants come right after it; when only files are asked for, they come level by level.
  void WalkDir(std::string_view path, std::vector<std::string>* files, std::vector<std::string>* directories,
               bool recursive) override;

  void ReloadPackage(std::string_view) override {}
  void UnloadPackage(std::string_view) override {}

 private:
  std::optional<std::string> Resolve(std::string_view path) const;
  std::optional<Place> Locate(std::string_view path) const;
  Place FromTheTop(Place place) const;

  io::Opener* opener_;
  std::string root_;
};

}  // namespace halvo::hvio3
