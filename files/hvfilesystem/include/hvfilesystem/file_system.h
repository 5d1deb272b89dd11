#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "hpk/conflict_resolver.h"
#include "hvfilesystem/file.h"
#include "hvfilesystem/loader.h"
#include "hvfilesystem/read_write_lock.h"

namespace halvo::filesystem {

class HVBlacklist;
class HVZipStubOpener;

struct HVFileLoaderConfig {
  HVFileLoaderConfig() = default;
  HVFileLoaderConfig(const std::string& opener_tag, const std::string& loader_tag, const std::string& loader_root,
                     int search_depth, bool is_dynamic)
      : opener(opener_tag), loader(loader_tag), root(loader_root), depth(search_depth), dynamic(is_dynamic) {}

  std::string opener;  ///< "os" (the same as "cfile"), "sys", "mmap" or a registered tag.
  std::string loader;  ///< "discrete", "indexed_discrete", "hpk", "ppk", "zip" or a registered tag.
  std::string root;
  int depth = 0;         ///< How far below its root a package loader looks for archives.
  bool dynamic = false;  ///< Keeps the loader even when it cannot be initialised yet.
  std::string extra;     ///< The caller's own.
};

struct HVFileSystemConfig {
  std::vector<HVFileLoaderConfig> loaders = {};  ///< In search order.
  std::string conflictFile = {};                 ///< A virtual path, or empty.
  bool logOpenFailure = false;
  std::string blacklistKind = {};  ///< "res" or "script". Anything else logs an error and blocks nothing.
};

/// Teaches the package library the codecs that packages may use beyond its own: Zstandard. `HVFileSystem::Initialize`
/// calls it, and so does whoever reads or writes packages without a file system. Any number of times.
HVFILESYSTEM_API void RegisterPackageCodecs();

/// Answers questions about virtual paths by asking a list of loaders in turn. Paths have to be in the standard form of
/// hvfilesystem/path.h already. Until `Initialize` has made a loader, every question gets its failing answer: false, 0,
/// -1, "" or an empty handle.
///
/// Thread-safe. Questions run side by side; what changes the list, a loader or the blacklist waits for them and runs
/// alone. Opened files stay readable whatever happens to their loader. It logs on `io::LogChannel` and never throws.
class HVFILESYSTEM_API HVFileSystem {
 public:
  HVFileSystem();
  ~HVFileSystem();
  HVFileSystem(const HVFileSystem&) = delete;
  HVFileSystem& operator=(const HVFileSystem&) = delete;

  /// Replaces the list by those of the configured loaders that can be made, and is true if there is one. From then on a
  /// call only takes over `logOpenFailure` and `blacklistKind`, logs an error and gives false.
  bool Initialize(const HVFileSystemConfig& config);
  bool IsInitialized() const { return initialized_; }

  // While a conflict file is loaded these two, and no other call, pass over the "hpk" loaders.

  /// `stream` is a request: a compressed or encrypted entry comes as a memory file all the same.
  std::shared_ptr<HVFile> Open(const std::string& path, bool stream);
  std::shared_ptr<HVStream> OpenZip(const std::string& path);

  // These two, and no other call, deny a path that is on the blacklist.

  bool HasFile(const std::string& path);
  std::string AbsolutePath(const std::string& path);

  /// `Open`, and with the file what `AbsolutePath` gives for the path, under one hold of the lock. The real path is ""
  /// when no file was opened, or none is given.
  std::pair<std::shared_ptr<HVFile>, std::string> OpenWithRealPath(const std::string& path, bool stream);

  /// The shortest virtual path of a real one, and the loader that it belongs to; null when none has it. The loader
  /// stays this file system's, and lives while it is in the list.
  HVFileLoader* RelativePath(const std::string& path, std::string* out) const;
  std::int64_t GetTimestamp(const std::string& path);

  // Those that give a bool stop at the first loader that succeeds; the others ask all and count the successes.
  bool Save(const std::string& path, const char* data, std::uint64_t size);
  int Remove(const std::string& path);
  int RemoveAll(const std::string& path);
  bool Validate(const std::string& path) const;
  bool Invalidate(const std::string& path) const;
  int ValidateDir(const std::string& dir, bool recursive) const;

  // An index beyond the list does nothing, except that `InsertLoader` appends.

  /// Reloads the loaders of a root, under whichever name.
  void Reload(const std::string& root);
  /// Like `ReloadAll`, it also reads the conflict file again.
  void Reload(std::uint64_t index);
  void ReloadAll();
  /// Unloads the loaders whose root has the same standard form.
  void Unload(const std::string& root);
  void Unload(std::uint64_t index);
  void UnloadAll();

  /// Does not make the file system initialised.
  bool InsertLoader(std::uint64_t index, const HVFileLoaderConfig& config);
  void RemoveLoader(std::uint64_t index);
  std::shared_ptr<HVFileLoader> GetLoader(std::uint64_t index) const;
  std::uint64_t LoaderCount() const;

  /// Gives the loose-file loaders that exist now the key of their ccz files.
  void SetCczDecryptKey(const HpkKey& key);

  /// Has all loaders, also later ones, hash names by `type`, or again by what each archive declares.
  void ForceHasher(bool force, NameHashType type);
  bool IsHasherForced() const { return hasher_forced_; }
  NameHashType GetForceHpkHasher() const { return hasher_type_; }

  /// Always null: a desktop game has no expansion files.
  HVZipStubOpener* GetObbOpener(bool /*patch*/) const { return nullptr; }

  // The blacklist is a ccz file in the working directory's folder "Documents". See docs/packages.md.

  /// Takes hexadecimal digits, with or without "0x", for the next load.
  void SetBlacklistKey(const char* text);
  /// Adds the file's paths to those that are blocked already. A missing file is logged, and counts as success.
  bool reloadBlacklist();
  void setResBlacklistFileName(const std::string& name);
  void setScriptBlacklistFileName(const std::string& name);

 private:
  std::shared_ptr<HVFileLoader> CreateLoader(const HVFileLoaderConfig& config) const;
  void ReplaceLoaders(const std::vector<HVFileLoaderConfig>& configs);
  void UseConflictFile(const std::string& path);
  void ReloadConflictResolver();
  bool LoadConflictResolver(const std::string& path);

  // Each calls `ask(loader)` under the lock.
  template <class Ask>
  auto FirstOpened(const std::string& path, Ask ask);
  template <class Ask>
  bool AnyLoader(Ask ask) const;
  template <class Ask>
  int CountLoaders(Ask ask) const;

  std::atomic<bool> initialized_ = false;
  std::atomic<bool> log_failed_opens_ = false;
  std::atomic<bool> hasher_forced_ = false;
  std::atomic<NameHashType> hasher_type_ = HASH_MURMUR3;

  mutable HVReadWriteLock lock_;  ///< Guards what follows, and the state of the loaders.
  std::vector<std::shared_ptr<HVFileLoader>> loaders_;
  std::string conflict_path_;
  std::unique_ptr<HpkConflictResolver> conflict_resolver_;
  std::string blacklist_kind_;
  std::unique_ptr<HVBlacklist> blacklist_;
};

}  // namespace halvo::filesystem
