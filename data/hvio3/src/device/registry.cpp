/*
 * Maps device names to devices and sends each path operation to the device that the path names. A
 * path without a device name, or with an unregistered one, goes to a built-in native device that
 * is not part of the map. A recursive mutex guards the map: a routed call takes it just for the
 * lookup, while a package broadcast holds it until every device has been called.
 */
#include "device/registry.h"

#include <map>

#include "hvio3/file_system.h"
#include "hvio3/native_file_device.h"
#include "hvio3/path.h"

namespace halvo::hvio3 {
namespace {

using DeviceMap = std::map<std::string, std::shared_ptr<IFileDevice>, std::less<>>;

struct Registry {
  std::recursive_mutex mutex;
  DeviceMap devices;
  NativeFileDevice default_device{io::GetOpener(io::OpenerType_Sys)};
};

Registry& TheRegistry() {
  // Made at first use, so static initializers elsewhere can already register devices.
  static Registry registry;
  return registry;
}

// With the fallback GetFileDevice never gives null, so the result can be dereferenced.
IFileDevice& DeviceOf(std::string_view path) { return *GetFileDevice(GetDeviceName(path), /*fallback=*/true); }

/// It goes over a copy, because a device may change the registry from inside the call.
void Broadcast(auto call) {
  const auto lock = LockRegistry();
  // The copy also shares ownership, so a device dropped from the registry during the loop lives
  // until the loop ends.
  for (const auto& [name, device] : DeviceMap(TheRegistry().devices)) {
    if (device) call(name, *device);
  }
}

}  // namespace

std::unique_lock<std::recursive_mutex> LockRegistry() { return std::unique_lock(TheRegistry().mutex); }

IFileDevice* GetFileDevice(std::string_view name, bool fallback) {
  Registry& registry = TheRegistry();
  // Needs no lock, as the default device is never replaced.
  if (name.empty()) return &registry.default_device;

  const auto lock = LockRegistry();
  const auto found = registry.devices.find(name);
  // A name registered with a null device counts as missing.
  if (found != registry.devices.end() && found->second) return found->second.get();
  return fallback ? &registry.default_device : nullptr;
}

// Adds to the vector without clearing it. Names and pointers are borrowed from the map and last
// only as long as their entries; a device may be null.
void GetFileDeviceList(std::vector<std::pair<std::string_view, IFileDevice*>>& devices) {
  const auto lock = LockRegistry();
  for (const auto& [name, device] : TheRegistry().devices) devices.emplace_back(name, device.get());
}

// Replaces a device of the same name. Storing null sends the name's paths to the default device.
bool SetFileDevice(std::string_view name, const std::shared_ptr<IFileDevice>& device) {
  const auto lock = LockRegistry();
  TheRegistry().devices.insert_or_assign(std::string(name), device);
  return true;
}

void ResetFileSystem() {
  const auto lock = LockRegistry();
  // The default device stays, so paths without a device name keep working.
  TheRegistry().devices.clear();
}

IFile* OpenRead(std::string_view path) { return DeviceOf(path).OpenRead(path); }
IFile* OpenNew(std::string_view path) { return DeviceOf(path).OpenNew(path); }
bool Exists(std::string_view path) { return DeviceOf(path).Exists(path); }
bool IsDir(std::string_view path) { return DeviceOf(path).IsDir(path); }
bool CreateDir(std::string_view path) { return DeviceOf(path).CreateDir(path); }
std::string GetRealPath(std::string_view path) { return DeviceOf(path).GetRealPath(path); }
bool Remove(std::string_view path) { return DeviceOf(path).Remove(path); }
bool RemoveAll(std::string_view path) { return DeviceOf(path).RemoveAll(path); }

void WalkDir(std::string_view path, std::vector<std::string>* files, std::vector<std::string>* directories,
             bool recursive) {
  DeviceOf(path).WalkDir(path, files, directories, recursive);
}

std::vector<std::string> ListDir(std::string_view path, bool recursive, bool files, bool directories) {
  std::vector<std::string> entries;
  // Files and directories share one list, in the order in which the device reports them.
  WalkDir(path, files ? &entries : nullptr, directories ? &entries : nullptr, recursive);
  return entries;
}

void ReloadPackage(std::string_view path) {
  Broadcast([&](const std::string&, IFileDevice& device) { device.ReloadPackage(path); });
}

void UnloadPackage(std::string_view path) {
  Broadcast([&](const std::string&, IFileDevice& device) { device.UnloadPackage(path); });
}

void ReloadPackages() {
  // Each device gets its own name as the path here, not one path for all.
  Broadcast([](const std::string& name, IFileDevice& device) { device.ReloadPackage(name); });
}

}  // namespace halvo::hvio3
