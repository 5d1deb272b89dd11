#pragma once

#include <string>

#include "binding/script_class.h"
#include "hvio3/file_system_watcher.h"
#include "pyhvio3/export.h"
#include "pyhvio3/path_argument.h"

namespace halvo::hvio3 {
class PyFileSystemWatcher;
}

template <>
struct halvo::binding::BoxClass<halvo::hvio3::FileSystemWatcher> {
  using Box = hvio3::PyFileSystemWatcher;
};

namespace halvo::hvio3 {

/// The Python type "FileSystemWatcher". `binding::TypeTraits<FileSystemWatcher>` gives and takes its objects. A box
/// owns its watcher, and is used with the interpreter lock held.
class PYHVIO3_API PyFileSystemWatcher : public binding::PyBoxedValue<FileSystemWatcher> {
 public:
  static binding::Type* Class();
  static void InitializeClass(binding::Type* type);

 private:
  void Init() {}
  bool WatchDirectory(PathArgument path) { return value_.WatchDirectory(std::string(path.text)); }
  bool UnwatchDirectory(PathArgument path) { return value_.UnwatchDirectory(std::string(path.text)); }
  void UnwatchAllDirectories() { value_.UnwatchAllDirectories(); }
  binding::Ref ReadChanges();
};

}  // namespace halvo::hvio3
