#pragma once

#include <unordered_map>

#include "hvfilesystem/loader.h"
#include "hvfilesystem/package.h"
#include "hvfilesystem/read_write_lock.h"

namespace halvo::filesystem {

/// Serves files out of archives: the one named by the root plus the extension, and those up to `Depth` levels down in
/// the root's directory. Each of these is mounted where its name says, so "sub\a.hpk" serves "sub\a\...". An archive
/// nearer to the root is asked first, and one that is missing or damaged is passed over without a message.
///
/// It has a lock of its own, so look-ups may also overlap `Reload` and `Unload`.
class HVFILESYSTEM_API HVPackageFileLoader : public HVFileLoader {
 public:
  /// The forms that take a record ask the root's archive only.
  std::shared_ptr<HVFile> Open(const HvPackageIndex* index, bool stream) override;
  std::shared_ptr<HVFile> Open(const std::string& path, bool stream) override;
  std::shared_ptr<HVStream> OpenZip(const HvPackageIndex* index) override;
  std::shared_ptr<HVStream> OpenZip(const std::string& path) override;
  bool HasFile(const std::string& path) const override;
  /// Gives the archive's path, "::" and the entry's name.
  bool AbsolutePath(const std::string& path, std::string* out) const override;
  bool RelativePath(const std::string& path, std::string* out) const override;
  std::int64_t GetTimestamp(const std::string& path) const override;
  void Reload() override;
  void Unload() override;
  bool IsDiscreteLoader() const override;
  void SetKey(const HpkKey& key) override;
  void ForceHasher(bool force, NameHashType type) override;

  /// With its dot.
  virtual std::string Extension() const = 0;
  virtual std::shared_ptr<HVPackage> NewPackage() = 0;

  /// The package that is mounted at `key`, "" being the root's; or the empty handle.
  std::shared_ptr<HVPackage> GetPackage(const std::string& key) const;
  std::size_t PackageCount() const;

 protected:
  bool DoInitialize(io::Opener* opener, std::string& root, int depth) override;

 private:
  std::shared_ptr<io::Input> Mount(io::Opener& opener, const std::string& path, const std::string& key);
  void MountTree(io::Opener& opener, const std::string& root, int depth);

  /// Calls `ask(package, its key, the path inside it)` for each package that could hold a path, until one answers.
  template <class Ask>
  auto Walk(const std::string& path, Ask ask) const;

  std::unordered_map<std::string, std::shared_ptr<HVPackage>> packages_;
  bool hasher_forced_ = false;
  NameHashType hasher_type_ = HASH_MURMUR3;
  mutable HVReadWriteLock lock_;
};

// The three kinds of archive, each with the creator that the registries know it by.

class HVFILESYSTEM_API HVHpkLoader : public HVPackageFileLoader {
 public:
  std::string Extension() const override;
  std::shared_ptr<HVPackage> NewPackage() override;
  bool IsHpkLoader() const override;
};

/// The tag "hpk".
class HVFILESYSTEM_API HVHpkLoaderCreator : public HVFileLoaderCreator {
 public:
  static HVHpkLoaderCreator* Instance();
  std::string Tag() const override;

 protected:
  std::shared_ptr<HVFileLoader> NewLoader() override;
};

class HVFILESYSTEM_API HVZipLoader : public HVPackageFileLoader {
 public:
  std::string Extension() const override;
  std::shared_ptr<HVPackage> NewPackage() override;
};

/// The tag "zip".
class HVFILESYSTEM_API HVZipLoaderCreator : public HVFileLoaderCreator {
 public:
  static HVZipLoaderCreator* Instance();
  std::string Tag() const override;

 protected:
  std::shared_ptr<HVFileLoader> NewLoader() override;
};

class HVFILESYSTEM_API HVPpkLoader : public HVPackageFileLoader {
 public:
  std::string Extension() const override;
  std::shared_ptr<HVPackage> NewPackage() override;
  bool IsPpkLoader() const override;
};

/// The tag "ppk".
class HVFILESYSTEM_API HVPpkLoaderCreator : public HVFileLoaderCreator {
 public:
  static HVPpkLoaderCreator* Instance();
  std::string Tag() const override;

 protected:
  std::shared_ptr<HVFileLoader> NewLoader() override;
};

}  // namespace halvo::filesystem
