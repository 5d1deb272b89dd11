/*
 * Describes loaded libraries as tables of named entry points, owned by one manager. Callers get
 * plain pointers to the loaders, which last until the library is unloaded or its initialisation
 * fails.
 */
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "launcher/library_mgr.h"

namespace halvo::game {

// Serves both as the export looked up in a DLL and as the key in `EntryPoints`, so added and
// loaded libraries are queried alike.
inline constexpr char kGetIntf[] = "GetIntf";
inline constexpr char kInitPlugin[] = "init_plugin";

/// The one name that is never loaded from disk.
inline constexpr char kUtilitiesLibrary[] = "utils.dll";

class LibraryLoader2 final : public ILibraryLoader {
 public:
  static constexpr std::uint32_t kNotLoaded = 0xFFFFFFFF;
  using EntryPoints = std::unordered_map<std::string, void*>;

  LibraryLoader2(std::uint32_t name_hash, EntryPoints entry_points)
      : name_hash_(name_hash), entry_points_(std::move(entry_points)) {}

  std::uint32_t NameHash() const { return name_hash_; }
  void* GetProc(const char* name) override;
  // Changes only the hash that is reported: the entry points still answer, and the manager still
  // finds the loader under its old key.
  void Reset() override { name_hash_ = kNotLoaded; }

 private:
  std::uint32_t name_hash_;
  EntryPoints entry_points_;
};

class LibraryMgr final : public ILibraryMgr {
 public:
  static LibraryMgr* Instance();

  LibraryLoader2* Load(const char* name, bool init) override;
  void Reserved() override {}
  void Unload(const char* name, bool flag) override;
  LibraryLoader2* AddLibrary(const char* name, GetIntfFunction get_intf, InitPluginFunction init_plugin) override;

  /// `Load`, then the module's `Start`. A library without a module counts as started.
  bool Start(const char* name, bool init);

 private:
  // Keyed by the hash that each loader was built with.
  std::map<std::uint32_t, std::unique_ptr<LibraryLoader2>> libraries_;
};

}  // namespace halvo::game
