/*
 * Answers where the program runs, what it is called and how many instances of it there are. Each
 * path or name is computed on first request by a finder function and cached; finders call the
 * public getters, so one lookup may trigger others. The application data path, for example, needs
 * the client name, which needs the executable path. The instance slot is built during static
 * initialisation and already uses that chain.
 */
#include "hvwin32/process.h"

#include <mutex>
#include <string>

#include "hvwin32/file_version.h"
#include "hvwin32/log.h"
#include "platform/instances.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "transcode/transcode.h"

namespace halvo::win32 {
namespace {

constexpr DWORD kPathCapacity = 2048;

/// A text that is looked for until it has been found, and then kept for ever: static destructors ask for it too.
class CachedText {
 public:
  // Being constexpr, it lets the `constinit` objects below exist before any dynamic initialiser
  // runs, including the one of `instance`.
  constexpr CachedText(std::wstring (*find)(), const wchar_t* on_failure) : find_(find), on_failure_(on_failure) {}

  const wchar_t* Get() {
    // Held while the finder runs, so a finder must not lead back to its own text: that would lock
    // the same mutex twice.
    const std::lock_guard lock(mutex_);
    if (!text_) {
      std::wstring found = find_();
      // A failure is not cached, so the next call searches again.
      if (found.empty()) return on_failure_;
      text_ = new std::wstring(std::move(found));
    }
    return text_->c_str();
  }

 private:
  std::wstring (*find_)();
  const wchar_t* on_failure_;
  std::mutex mutex_;
  const std::wstring* text_ = nullptr;
};

std::wstring WithoutExtension(const wchar_t* name) { return {name, PathFindExtensionW(name)}; }

std::wstring FindExecutablePath() {
  wchar_t path[kPathCapacity];
  return GetModuleFileNameW(nullptr, path, kPathCapacity) != 0 ? path : L"";
}

std::wstring FindExecutableDirectory() {
  const wchar_t* path = GetExecutablePath();
  const wchar_t* name = PathFindFileNameW(path);
  // `name - 1` leaves out the separator: `C:\bin\game.exe` gives `C:\bin`. A path without a
  // directory counts as not found.
  return name == path ? std::wstring() : std::wstring(path, name - 1);
}

std::wstring FindWorkingDirectory() {
  wchar_t path[kPathCapacity];
  const DWORD length = GetCurrentDirectoryW(kPathCapacity, path);
  // When the buffer is too small, the call returns the size it needs, so a length at or above the
  // capacity is a failure too.
  if (length > 0 && length < kPathCapacity) return path;
  CheckLastError(__FILE__, __LINE__);
  return {};
}

std::wstring FindDocumentsDirectory() {
  const wchar_t* working = GetWorkingDirectory();
  return working ? std::wstring(working) + L"\\Documents" : std::wstring();
}

std::wstring FindAppDataDirectory() {
  wchar_t path[MAX_PATH];
  const bool found = SHGetSpecialFolderPathW(nullptr, path, CSIDL_LOCAL_APPDATA, FALSE);
  return found && PathAppendW(path, GetAppClientName()) ? path : L"";
}

std::wstring FindClientName() {
  FileVersion version;
  version.Open(GetExecutablePath());
  const std::wstring original = WithoutExtension(version.GetOriginalFilename().c_str());
  // The name in the version resource wins, so renaming the executable does not change the client
  // name; `game.exe` becomes `game`. Without one, the executable's own file name serves.
  return original.empty() ? WithoutExtension(PathFindFileNameW(GetExecutablePath())) : original;
}

constinit CachedText executable_path(FindExecutablePath, L"");
constinit CachedText executable_directory(FindExecutableDirectory, L"");
constinit CachedText working_directory(FindWorkingDirectory, nullptr);
constinit CachedText documents_directory(FindDocumentsDirectory, nullptr);
constinit CachedText app_data_directory(FindAppDataDirectory, L"");
constinit CachedText client_name(FindClientName, L"");

// The process counts from the moment that the library is loaded, whether or not it ever asks.
const platform::InstanceSlot instance("Local\\HalvoInstanceCounter_" + transcode::ToUtf8(GetAppClientName()));

}  // namespace

const wchar_t* GetExecutablePath() { return executable_path.Get(); }
const wchar_t* GetExecutableDirectory() { return executable_directory.Get(); }
const wchar_t* GetWorkingDirectory() { return working_directory.Get(); }
const wchar_t* GetDocumentsDirectory() { return documents_directory.Get(); }
const wchar_t* GetAppDataDirectory() { return app_data_directory.Get(); }
const wchar_t* GetAppClientName() { return client_name.Get(); }

unsigned GetInstanceCount() {
  if (!instance.HasJoined()) CheckLastError(__FILE__, __LINE__);
  return instance.Count();
}

unsigned GetInstanceId() { return instance.Id(); }

}  // namespace halvo::win32
