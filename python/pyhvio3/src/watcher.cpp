/*
 * Exposes directory watching to scripts as the class FileSystemWatcher. InitializeClass ties each
 * script method to a C++ member and its help text. Changes reach a script when it calls
 * read_changes, which turns what value_ hands over into a list of tuples.
 */
#include "pyhvio3/watcher.h"

#include "binding/calls.h"
#include "platform/paths.h"
#include "transcode/transcode.h"

namespace halvo::hvio3 {

using binding::kMethod;

binding::Type* PyFileSystemWatcher::Class() {
  // constinit has the holder initialised at compile time, so its use does not depend on the order
  // in which other statics are set up.
  static constinit binding::LazyType type([] { return MakeType("FileSystemWatcher"); });
  return type.Get();
}

void PyFileSystemWatcher::InitializeClass(binding::Type* type) {
  type->AddMethod("__init__", kMethod<&PyFileSystemWatcher::Init>, "__init__()\n");
  type->AddMethod("watch_directory", kMethod<&PyFileSystemWatcher::WatchDirectory>,
                  "watch_directory(path)\n开始监视目录及其子目录的变化。\n\nArgs:\n  path (str): 要监视的路径\n");
  type->AddMethod("unwatch_directory", kMethod<&PyFileSystemWatcher::UnwatchDirectory>,
                  "unwatch_directory(path)\n停止监视目录的变化。\n\nArgs:\n  path (str): 被监视的路径\n");
  type->AddMethod("unwatch_all_directories", kMethod<&PyFileSystemWatcher::UnwatchAllDirectories>,
                  "unwatch_all_directories()\n停止监视所有目录。\n");
  type->AddMethod("read_changes", kMethod<&PyFileSystemWatcher::ReadChanges>,
                  "read_changes()\n收集目录的变化，返回文件变化列表。\n\n"
                  "Returns:\n  list: tuple(action, path, name, new_name)\n");
}

binding::Ref PyFileSystemWatcher::ReadChanges() {
  std::vector<DirectoryChangeParam> changes;
  value_.ReadChanges(changes);
  // A name that is not UTF-8 is repaired as the directory listings repair it, or else it would cost the whole batch.
  const auto repaired = [](const std::string& name) { return transcode::ToUtf8(transcode::ToUtf16(name)); };
  // The order of the tuple is what scripts unpack and what the help text of read_changes promises,
  // so a field cannot move without changing both.
  return binding::BoxList(changes, [&](const DirectoryChangeParam& change) {
    return binding::Box(
        std::tuple(change.action, change.path, platform::HostPath(repaired(change.name)), repaired(change.new_name)));
  });
}

}  // namespace halvo::hvio3
