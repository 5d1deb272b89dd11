/*
 * Joins the public functions to five targets that live in one object, made at the first use by
 * whichever function comes first. Initialize hands their addresses to the log's slots, which may
 * keep them because the object is never freed. The other functions work on the same targets.
 */
#include "hvlog/hvlog.h"

#include "cache_target.h"
#include "posix/file_target.h"
#include "posix/socket_target.h"

namespace halvo::log {
namespace {

struct StandardTargets {
  FileTarget file;
  StandardStreamTarget debugger{StandardStreamTarget::kError};
  StandardStreamTarget window{StandardStreamTarget::kOutput};
  SocketTarget socket;
  CacheTarget cache;
};

StandardTargets& Targets() {
  static auto* const targets = new StandardTargets;  // Never destroyed: static destructors log too.
  return *targets;
}

}  // namespace

void Initialize() {
  SetLogTarget(LogTarget_File, &Targets().file);
  SetLogTarget(LogTarget_DebugString, &Targets().debugger);
  SetLogTarget(LogTarget_Window, &Targets().window);
  SetLogTarget(LogTarget_Socket, &Targets().socket);
  SetLogTarget(LogTarget_Cache, &Targets().cache);
}

bool SetFileDirectory(const char* directory) { return Targets().file.CreateIn(directory); }

const char* GetFilePath() { return Targets().file.Path(); }

int GetFileDescriptor() { return Targets().file.Descriptor(); }

// Contents gives a copy, so the cache is not locked during the write. Nothing is emptied: a second
// call appends the same lines again.
bool CopyCacheToFile() { return Targets().file.Append(Targets().cache.Contents()); }

void SetSocketPort(unsigned port) { Targets().socket.SetPort(port); }

HWND GetWindowHandle() { return nullptr; }

void ShowWindowInput(bool) {}

}  // namespace halvo::log
