#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "hpk/cipher.h"
#include "hvfilesystem/file.h"
#include "hvio/opener.h"
#include "namehash/namehash.h"

namespace halvo::filesystem {

struct HvPackageIndex;

/// What a loader does to every file that it opens. It is called from several threads at once.
class HVFILESYSTEM_API HVFileLoaderHook {
 public:
  static const std::shared_ptr<HVFileLoaderHook> Null;

  virtual ~HVFileLoaderHook();

  /// The file to hand out instead, which may be the same one.
  virtual std::shared_ptr<HVFile> Process(const std::shared_ptr<HVFile>& file) = 0;
};

/// One source of files: everything under one root, reached through one opener that outlives the loader.
///
/// A call that finds nothing gives false, -1 or an empty handle; errors are logged on `io::LogChannel`. Look-ups may
/// run on several threads at once; `Initialize`, `Reload`, `Unload`, `SetKey`, `SetHook` and `ForceHasher` need the
/// loader to themselves, which its file system sees to. A loader never calls back into its file system.
class HVFILESYSTEM_API HVFileLoader {
 public:
  static const std::shared_ptr<HVFileLoader> Null;

  virtual ~HVFileLoader();

  /// Works once. A dynamic loader that fails keeps its arguments for `ReInitialize`.
  bool Initialize(io::Opener* opener, const std::string& root, int depth, bool dynamic);
  /// Tries again for a dynamic loader that is not initialised yet.
  bool ReInitialize();

  /// `stream` is a request: a loader may give a memory file all the same.
  virtual std::shared_ptr<HVFile> Open(const HvPackageIndex* index, bool stream);
  virtual std::shared_ptr<HVFile> Open(const std::string& path, bool stream) = 0;
  /// Opens a file that is a zip archive.
  virtual std::shared_ptr<HVStream> OpenZip(const HvPackageIndex* index);
  virtual std::shared_ptr<HVStream> OpenZip(const std::string& path) = 0;

  virtual bool HasFile(const std::string& path) const = 0;
  /// The real path of a file that exists. `out` may be null.
  virtual bool AbsolutePath(const std::string& path, std::string* out) const = 0;
  /// The virtual path of a real one under the root, whether or not it exists.
  virtual bool RelativePath(const std::string& path, std::string* out) const = 0;
  virtual std::int64_t GetTimestamp(const std::string& path) const = 0;

  // For loaders that serve only the paths that they have been told about.
  virtual bool Validate(const std::string& path);
  virtual bool Invalidate(const std::string& path);
  virtual bool ValidateDir(const std::string& dir, bool recursive);

  // For loaders that can write.
  virtual bool Save(const std::string& path, const char* data, std::uint64_t size);
  virtual bool Remove(const std::string& path);
  virtual bool RemoveAll(const std::string& path);

  /// Looks at the root anew.
  virtual void Reload() = 0;
  /// Lets go of everything and finds nothing, until `Reload`.
  virtual void Unload() = 0;

  virtual bool IsDiscreteLoader() const = 0;
  virtual bool IsHpkLoader() const;
  virtual bool IsPpkLoader() const;

  virtual void SetKey(const HpkKey& key);
  /// Has names hashed by `type`, or again by what each archive declares.
  virtual void ForceHasher(bool force, NameHashType type);

  io::Opener* Opener() const { return opener_; }
  /// In the opener's standard form once the loader is initialised.
  const std::string& Root() const { return root_; }
  int Depth() const { return depth_; }
  bool IsInitialized() const { return initialized_; }
  bool IsDynamic() const { return dynamic_; }
  const HpkKey& GetKey() const { return key_; }
  /// A key counts only when neither of its halves is all zeros.
  bool IsEncrypted() const;
  const std::shared_ptr<HVFileLoaderHook>& GetHook() const { return hook_; }
  void SetHook(const std::shared_ptr<HVFileLoaderHook>& hook) { hook_ = hook; }

 protected:
  /// May rewrite the root. `Opener` and `Depth` are not set yet.
  virtual bool DoInitialize(io::Opener* opener, std::string& root, int depth) = 0;

  /// The last steps of opening: gives a file its path and passes it through the hook.
  std::shared_ptr<HVFile> HandOut(std::shared_ptr<HVFile> file, const std::string& path) const;

 private:
  io::Opener* opener_ = nullptr;
  std::string root_;
  int depth_ = 0;
  HpkKey key_ = {};
  bool initialized_ = false;
  bool dynamic_ = false;
  std::shared_ptr<HVFileLoaderHook> hook_;
};

/// Makes the loaders of one kind. The built-in creators have no state and live until the process ends, so any thread
/// may use them.
class HVFILESYSTEM_API HVFileLoaderCreator {
 public:
  virtual ~HVFileLoaderCreator();

  virtual std::string Tag() const = 0;

  /// A loader that is initialised, or dynamic and still waiting to be; otherwise the empty handle.
  std::shared_ptr<HVFileLoader> Create(io::Opener* opener, const std::string& root, int depth, bool dynamic);

 protected:
  virtual std::shared_ptr<HVFileLoader> NewLoader() = 0;
};

}  // namespace halvo::filesystem
