/*
 * Finds libraries by a hash of their name and takes their modules through `Init` and `Start`.
 * `AddLibrary` gives the known entry or makes one, from functions that the caller supplies or else
 * from a DLL on disk; `Load` adds the optional `Init`, and `Start` builds on `Load`. Both module
 * calls fetch the module anew through `GetIntf` and hand it the registry.
 */
#include "game/library_mgr.h"

#include <cstring>
#include <optional>

#include "game/interface_mgr.h"
#include "game/virtual_path.h"
#include "hvfoundation/string_algo.h"
#include "hvlogbase/log.h"
#include "namehash/namehash.h"
#include "pathtext/pathtext.h"
#include "platform/libraries.h"
#include "utils/log_channels.h"

namespace halvo::game {
namespace {

using EntryPoints = LibraryLoader2::EntryPoints;
using foundation::StringAlgo;

/// A standard path has no '/', so only a name that cannot be standardised loses its directory.
std::uint32_t KeyOf(const char* name) {
  // Lower case makes `Python.dll` and `python.dll` the same library.
  std::string text = StringAlgo::ToLowerCopy(name);
  MakeStandardPath(text, text.c_str());
  return NameHashMurmur3(text.c_str() + pathtext::NameStart(text, "/"));
}

std::optional<EntryPoints> LoadFromDisk(const char* name) {
  // Empty entry points are not the same as `nullopt`: the library gets an entry, but has no module
  // to initialise.
  if (StringAlgo::CaseEquals(name, kUtilitiesLibrary)) return EntryPoints();
  const HMODULE module = LoadLibraryA(name);
  if (!module) return std::nullopt;
  // A function that the DLL does not export is stored as null, so `GetProc` answers the same for
  // it as for an unknown name.
  return EntryPoints{{kGetIntf, GetProcAddress(module, kGetIntf)}, {kInitPlugin, GetProcAddress(module, kInitPlugin)}};
}

GetIntfFunction GetIntfOf(ILibraryLoader& library) {
  return reinterpret_cast<GetIntfFunction>(library.GetProc(kGetIntf));
}

bool InitModule(const char* name, LibraryLoader2& library) {
  const GetIntfFunction get_intf = GetIntfOf(library);
  if (!get_intf) return false;
  // A log library is not announced through the log that it is about to set up.
  if (!std::strstr(name, "log"))
    log::Log(channels::launcher, levels::kStartUp, "Init %s (%u)", name, library.NameHash());
  IModule* const module = get_intf();
  return module && module->Init(InterfaceMgr::Instance());
}

}  // namespace

void* LibraryLoader2::GetProc(const char* name) {
  const auto found = entry_points_.find(name);
  return found == entry_points_.end() ? nullptr : found->second;
}

LibraryMgr* LibraryMgr::Instance() {
  static LibraryMgr manager;
  return &manager;
}

LibraryLoader2* LibraryMgr::AddLibrary(const char* name, GetIntfFunction get_intf, InitPluginFunction init_plugin) {
  const std::uint32_t key = KeyOf(name);
  // A known library keeps its entry points, and functions passed in for it now are ignored. That
  // lets a built-in library be added first and later loaded by name without touching the disk.
  if (const auto known = libraries_.find(key); known != libraries_.end()) return known->second.get();

  std::optional<EntryPoints> entry_points;
  if (get_intf || init_plugin) {
    entry_points = {{kGetIntf, reinterpret_cast<void*>(get_intf)}, {kInitPlugin, reinterpret_cast<void*>(init_plugin)}};
  } else {
    entry_points = LoadFromDisk(name);
  }
  if (!entry_points) return nullptr;
  return (libraries_[key] = std::make_unique<LibraryLoader2>(key, std::move(*entry_points))).get();
}

LibraryLoader2* LibraryMgr::Load(const char* name, bool init) {
  LibraryLoader2* const library = AddLibrary(name, nullptr, nullptr);
  // With `init` set, `Init` runs on every call, also for a library that was already known.
  if (!library || !init || InitModule(name, *library)) return library;
  // A failed `Init` removes the entry, even one that an earlier call made, so the next attempt
  // starts afresh.
  Unload(name, true);
  return nullptr;
}

bool LibraryMgr::Start(const char* name, bool init) {
  LibraryLoader2* const library = Load(name, init);
  if (!library) return false;
  const GetIntfFunction get_intf = GetIntfOf(*library);
  if (!get_intf) return true;
  log::Log(channels::launcher, levels::kStartUp, "Start %s", name);
  IModule* const module = get_intf();
  return module && module->Start(InterfaceMgr::Instance());
}

// Drops the entry and with it the loader object, so pointers to it from `Load` or `AddLibrary` end
// here. The DLL itself is not freed and stays in the process.
void LibraryMgr::Unload(const char* name, bool) { libraries_.erase(KeyOf(name)); }

}  // namespace halvo::game
