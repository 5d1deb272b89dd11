// The loaders over loose files.
#pragma once

#include <optional>
#include <set>
#include <unordered_set>

#include "hvfilesystem/loader.h"
#include "hvfilesystem/read_write_lock.h"

namespace halvo::filesystem {

/// Serves the files under a directory, which it makes if need be. It remembers nothing: the real files decide.
///
/// Paths are joined to the root as they are, and one with a drive ("Z:\x") is used without the root. What writes or
/// removes below the root follows only the links of the user, of root or of their folder's owner, and removes a link
/// as a link (platform/beneath.h has the rules); what reads follows links.
class HVFILESYSTEM_API HVDiscreteFileLoader : public HVFileLoader {
 public:
  std::shared_ptr<HVFile> Open(const HvPackageIndex* index, bool stream) override;
  std::shared_ptr<HVFile> Open(const std::string& path, bool stream) override;
  std::shared_ptr<HVStream> OpenZip(const HvPackageIndex* index) override;
  std::shared_ptr<HVStream> OpenZip(const std::string& path) override;
  bool HasFile(const std::string& path) const override;
  bool AbsolutePath(const std::string& path, std::string* out) const override;
  bool RelativePath(const std::string& path, std::string* out) const override;
  std::int64_t GetTimestamp(const std::string& path) const override;
  /// Also makes the directories that lead to the file.
  bool Save(const std::string& path, const char* data, std::uint64_t size) override;
  bool Remove(const std::string& path) override;
  bool RemoveAll(const std::string& path) override;
  void Reload() override;
  void Unload() override;
  bool IsDiscreteLoader() const override;
  /// A key that counts (see `IsEncrypted`) replaces the hook by one that decodes ccz files with it.
  void SetKey(const HpkKey& key) override;

  // The interface has room for a cache of names. This loader keeps none, so the set stays empty.
  void InitFileHash(io::Opener*) {}
  const std::unordered_set<std::string>& getFileHashSet() const { return file_names_; }

 protected:
  bool DoInitialize(io::Opener* opener, std::string& root, int depth) override;
  virtual void LogMissingRoot(const io::Opener& opener, const std::string& root) const;

  bool RootExists() const { return root_exists_; }
  std::string GetRealPath(const std::string& path) const;

 private:
  std::shared_ptr<io::Input> OpenRealFile(const std::string& path) const;
  /// The path with its dots resolved, when it has no drive and stays below the root.
  static std::optional<std::string> Below(const std::string& path);
  /// Makes the root again when it has vanished since the loader found it.
  bool EnsureRoot() const;
  bool EnsureDirectoryOf(const std::string& path) const;

  bool root_exists_ = false;
  std::unordered_set<std::string> file_names_;
};

/// Serves only the paths that `Validate`, `ValidateDir` or `Save` have put into its index, which spares the operating
/// system the look-ups of all others. A path leaves the index when its file turns out to be gone.
class HVFILESYSTEM_API HVIndexedDiscreteFileLoader : public HVDiscreteFileLoader {
 public:
  using HVDiscreteFileLoader::Open;
  std::shared_ptr<HVFile> Open(const std::string& path, bool stream) override;
  bool HasFile(const std::string& path) const override;
  bool AbsolutePath(const std::string& path, std::string* out) const override;
  bool Validate(const std::string& path) override;
  bool Invalidate(const std::string& path) override;
  bool ValidateDir(const std::string& dir, bool recursive) override;
  bool Save(const std::string& path, const char* data, std::uint64_t size) override;
  bool Remove(const std::string& path) override;
  bool RemoveAll(const std::string& path) override;
  // Both empty the index.
  void Reload() override;
  void Unload() override;

 protected:
  void LogMissingRoot(const io::Opener& opener, const std::string& root) const override;

 private:
  bool IsIndexed(const std::string& path) const;
  void Remember(const std::string& path);
  bool Forget(const std::string& path) const;
  void ForgetAll();

  /// Runs a look-up if the path is indexed, and forgets the path if it fails.
  template <class LookUp>
  auto IfIndexed(const std::string& path, LookUp look_up) const;

  mutable std::set<std::string> index_;
  mutable HVReadWriteLock lock_;
};

/// The tag "discrete".
class HVFILESYSTEM_API HVDiscreteFileLoaderCreator : public HVFileLoaderCreator {
 public:
  static HVDiscreteFileLoaderCreator* Instance();
  std::string Tag() const override;

 protected:
  std::shared_ptr<HVFileLoader> NewLoader() override;
};

/// The tag "indexed_discrete".
class HVFILESYSTEM_API HVIndexedDiscreteFileLoaderCreator : public HVFileLoaderCreator {
 public:
  static HVIndexedDiscreteFileLoaderCreator* Instance();
  std::string Tag() const override;

 protected:
  std::shared_ptr<HVFileLoader> NewLoader() override;
};

}  // namespace halvo::filesystem
