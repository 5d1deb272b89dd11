/*
 * Answers with the program's folder, the working directory or a Documents folder under the working
 * directory. Each is worked out at its first request and then kept, so a later change of the
 * working directory does not show.
 */
#include "hvio3/file_system.h"
#include "hvio3/path.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace halvo::hvio3 {
namespace {

// Both give "" for a path that does not fit.

std::string ProgramPath() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  // A path that was cut off gives a length of exactly MAX_PATH, so equality must fail too.
  return length < MAX_PATH ? ToUtf8(path, length) : "";
}

std::string CurrentDirectory() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetCurrentDirectoryW(MAX_PATH, path);
  return length < MAX_PATH ? ToUtf8(path, length) : "";
}

}  // namespace

std::string GetAppDir() {
  static const std::string directory(GetDirName(ProgramPath()));
  return directory;
}

std::string GetWorkDir() {
  static const std::string directory = CurrentDirectory();
  return directory;
}

std::string GetDocDir() {
  static const std::string directory = FormatPath(AppendPath(CurrentDirectory(), "Documents"));
  return directory;
}

}  // namespace halvo::hvio3
