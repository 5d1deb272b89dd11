#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "failure.h"
#include "platform/files.h"
#include "platform/paths.h"

using namespace halvo::platform;

namespace {

constexpr mode_t kNewDirectoryMode = 0777;

/// With a trailing slash the host would follow a link in the last component.
std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

DWORD RemoveTree(const std::string& path) {
  std::error_code error;
  const auto removed = std::filesystem::remove_all(path, error);
  if (!error) return removed > 0 ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  errno = error.value();
  return ErrorFromErrno();
}

}  // namespace

BOOL CreateDirectoryW(const wchar_t* path, void*) {
  if (mkdir(HostPath(path).c_str(), kNewDirectoryMode) == 0) return TRUE;
  return errno == ENOENT ? Fail(ERROR_PATH_NOT_FOUND) : FailFromErrno();
}

int SHCreateDirectoryExW(HWND, const wchar_t* path, const void*) {
  const auto fail = [](DWORD code) { return Fail(code, static_cast<int>(code)); };
  if (PathIsRelativeW(path)) return fail(ERROR_BAD_PATHNAME);
  const std::string host = WithoutTrailingSlashes(HostPath(path));
  // A parent that cannot be made shows when the directory itself is tried.
  for (auto slash = host.find('/', 1); slash != std::string::npos; slash = host.find('/', slash + 1)) {
    mkdir(host.substr(0, slash).c_str(), kNewDirectoryMode);
  }
  return mkdir(host.c_str(), kNewDirectoryMode) == 0 ? ERROR_SUCCESS : fail(ErrorFromErrno());
}

BOOL DeleteFileW(const wchar_t* path) { return unlink(HostPath(path).c_str()) == 0 ? TRUE : FailFromErrno(); }

int SHFileOperationW(SHFILEOPSTRUCTW* operation) {
  if (operation->wFunc != FO_DELETE || !*operation->pFrom) return ERROR_INVALID_PARAMETER;
  for (std::wstring_view path = operation->pFrom; !path.empty(); path = path.data() + path.size() + 1) {
    if (const DWORD error = RemoveTree(WithoutTrailingSlashes(HostPath(path)))) return static_cast<int>(error);
  }
  return ERROR_SUCCESS;
}
