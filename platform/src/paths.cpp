/*
 * Translates paths between the Windows form and the host's, and builds the Windows path calls on
 * top. Both HostPath overloads end in ToHostForm, which takes drive Z: for the host's root and
 * gives "" for a path it cannot express; WindowsPath goes the other way. Text results leave
 * through CopyResult, so a buffer that is too small is reported and left unwritten.
 */
#include "platform/paths.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "failure.h"
#include "pathtext/pathtext.h"
#include "text_result.h"
#include "transcode/transcode.h"

namespace halvo::platform {
namespace {

using pathtext::IsSeparator;

bool HasDrive(std::wstring_view path) { return path.size() >= 2 && path[1] == L':' && !IsSeparator(path[0]); }

/// An absolute path from the environment, or "".
std::string DirectoryFrom(const char* variable) {
  const char* value = std::getenv(variable);
  return value && value[0] == '/' ? value : "";
}

std::string LocalDataDirectory() {
  if (std::string data = DirectoryFrom("XDG_DATA_HOME"); !data.empty()) return data;
  const std::string home = DirectoryFrom("HOME");
  return home.empty() ? "" : home + "/.local/share";
}

/// The host's form of a path in the engine's form, made in place.
std::string ToHostForm(std::string path) {
  // An embedded NUL would end the path early in c_str() and name a different file.
  if (path.find('\0') != std::string::npos) return {};
  if (path.size() >= 2 && path[1] == ':' && !IsSeparator(path[0])) {
    // "Z:\a\b" becomes "/a/b", while "C:\a" has no place on the host and gives "".
    if (path[0] != 'Z' && path[0] != 'z') return {};
    if (path.size() == 2) return "/";
    path.erase(0, 2);
  }
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

}  // namespace

std::string HostPath(std::string_view path) { return ToHostForm(std::string(path)); }

std::string HostPath(std::wstring_view path) { return ToHostForm(transcode::ToUtf8(path)); }

std::string WindowsPath(std::string_view host_path) {
  // Only an absolute path gets the drive: "/tmp/a" becomes "Z:\tmp\a", and "tmp/a" becomes
  // "tmp\a".
  std::string path = host_path.starts_with('/') ? "Z:" : "";
  path += host_path;
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

}  // namespace halvo::platform

using namespace halvo;
using namespace halvo::platform;

DWORD GetCurrentDirectoryW(DWORD capacity, wchar_t* buffer) {
  char host[PATH_MAX];
  if (!getcwd(host, sizeof host)) return FailFromErrno(0);
  const std::wstring path = transcode::ToUtf16(WindowsPath(host));
  const auto length = static_cast<DWORD>(path.size());
  // Success counts the text without its terminator, and a short buffer gets the size to allocate,
  // terminator included. For "Z:\tmp" that is 6 with a capacity of 7, and 7 with a capacity of 6.
  return CopyResult(path, buffer, capacity) ? length : length + 1;
}

BOOL SetCurrentDirectoryW(const wchar_t* path) { return chdir(HostPath(path).c_str()) == 0 ? TRUE : FailFromErrno(); }

// Windows' own rule, not pathtext's last component: a closing separator belongs to the name before it.
const wchar_t* PathFindFileNameW(const wchar_t* path) {
  const wchar_t* name = path;
  for (; *path; ++path) {
    // In "a\b\" the last separator has nothing after it, so the name stays at "b\".
    if ((IsSeparator(path[0]) || path[0] == L':') && path[1] && !IsSeparator(path[1])) name = path + 1;
  }
  return name;
}

const wchar_t* PathFindExtensionW(const wchar_t* path) {
  const std::wstring_view text = path;
  // The clamp turns a position past the text into a pointer to the terminator, which reads as an
  // empty extension.
  return path + std::min(pathtext::ExtensionStart(text), text.size());
}

BOOL PathAppendW(wchar_t* path, const wchar_t* more) {
  while (IsSeparator(*more)) ++more;
  // Joining in a copy leaves `path` as it was when the result does not fit.
  std::wstring joined = path;
  if (!joined.empty() && !IsSeparator(joined.back()) && *more) joined += L'\\';
  return CopyResult(joined + more, path, MAX_PATH);
}

BOOL PathIsRelativeW(const wchar_t* path) { return !IsSeparator(path[0]) && !HasDrive(path); }

BOOL PathCanonicalizeW(wchar_t* buffer, const wchar_t* path) {
  const bool has_drive = HasDrive(path);
  // The drive is held back here so that dots cannot consume it, and is put in front again below.
  const std::wstring resolved = *pathtext::ResolveDots(has_drive ? path + 2 : path, L'\\', pathtext::Above::kStay);
  // A relative path that resolves to nothing passes this line and becomes "Z:\".
  if (PathIsRelativeW(path) && !resolved.empty()) return CopyResult(resolved, buffer, kLongPath);
  const std::wstring drive(has_drive ? path : L"Z:", 2);
  return CopyResult(drive + L'\\' + resolved, buffer, kLongPath);
}

BOOL SHGetSpecialFolderPathW(HWND, wchar_t* path, int folder, BOOL create) {
  if (folder != CSIDL_LOCAL_APPDATA || create) return Fail(ERROR_INVALID_PARAMETER);
  const std::string directory = LocalDataDirectory();
  if (directory.empty()) return Fail(ERROR_PATH_NOT_FOUND);
  return CopyResult(transcode::ToUtf16(WindowsPath(directory)), path, MAX_PATH);
}
