// Files by path. A path such as "script:engine/init.py" goes to the device registered under its prefix; any other, one
// with a drive included, goes to the default device, which is the operating system's files.
//
// The functions are thread-safe, but a device must not be replaced or removed while another thread is using it.
#pragma once

#include <utility>

#include "hvio3/file.h"

namespace halvo::filesystem {
class HVFileSystem;
struct HVFileSystemConfig;
}  // namespace halvo::filesystem

namespace halvo::hvio3 {

// The registry

/// The empty name gives the default device; so does an unknown name with `fallback`, and null without. The registry
/// owns the device.
HVIO3_API IFileDevice* GetFileDevice(std::string_view name, bool fallback);

/// Appends the registered devices in the order of their names. The names point into the registry.
HVIO3_API void GetFileDeviceList(std::vector<std::pair<std::string_view, IFileDevice*>>& devices);

/// Replaces any device of that name, which the registry then shares. Always true.
HVIO3_API bool SetFileDevice(std::string_view name, const std::shared_ptr<IFileDevice>& device);

/// Registers a device over a new virtual file system, and gives that file system, which the device owns; null when it
/// does not initialise. When the name already has such a device, the loaders go in front of its own instead, and the
/// rest of the configuration is ignored.
HVIO3_API filesystem::HVFileSystem* SetupFileDevice(const std::string& name,
                                                    const filesystem::HVFileSystemConfig& config);

/// Removes every registered device.
HVIO3_API void ResetFileSystem();

// The operations of `IFileDevice`, on the device that the path names. An opened file is the caller's, to end with
// `Release`.

HVIO3_API IFile* OpenRead(std::string_view path);
HVIO3_API IFile* OpenNew(std::string_view path);
HVIO3_API bool Exists(std::string_view path);
HVIO3_API bool IsDir(std::string_view path);
HVIO3_API bool CreateDir(std::string_view path);
HVIO3_API std::string GetRealPath(std::string_view path);
HVIO3_API bool Remove(std::string_view path);
HVIO3_API bool RemoveAll(std::string_view path);
HVIO3_API void WalkDir(std::string_view path, std::vector<std::string>* files, std::vector<std::string>* directories,
                       bool recursive);
HVIO3_API std::vector<std::string> ListDir(std::string_view path, bool recursive, bool files, bool directories);

// On every registered device

HVIO3_API void ReloadPackage(std::string_view path);
HVIO3_API void UnloadPackage(std::string_view path);

/// Passes each device its own name as the path. To reload everything, call `ReloadPackage("")`.
HVIO3_API void ReloadPackages();

// Directories. Each is found at its first call and never changes afterwards.

/// The program's directory, with its closing separator.
HVIO3_API std::string GetAppDir();

/// The current directory; "" when it has 260 characters or more.
HVIO3_API std::string GetWorkDir();

/// "Documents" in the current directory, separated with '/'.
HVIO3_API std::string GetDocDir();

}  // namespace halvo::hvio3
