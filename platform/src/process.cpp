/*
 * Reports the process's ids, program path and user name, and writes debug text to standard error.
 */
#include "platform/process.h"

#include <pwd.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "failure.h"
#include "platform/descriptor.h"
#include "platform/paths.h"
#include "text_result.h"
#include "transcode/transcode.h"

using namespace halvo;
using namespace halvo::platform;

DWORD GetCurrentProcessId() { return getpid(); }

DWORD GetCurrentThreadId() { return gettid(); }

DWORD GetModuleFileNameW(HMODULE module, wchar_t* buffer, DWORD capacity) {
  if (module) return Fail(ERROR_INVALID_HANDLE, 0);
  // With no capacity, the `capacity - 1` below would wrap round to a huge length.
  if (capacity == 0) return Fail(ERROR_INSUFFICIENT_BUFFER, 0);
  std::error_code error;
  const std::string program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return Fail(ERROR_FILE_NOT_FOUND, 0);

  const std::wstring path = transcode::ToUtf16(WindowsPath(program));
  CopyResult(path.substr(0, capacity - 1), buffer, capacity);
  // A path that does not fit is still delivered, cut short and terminated. Ten characters with a
  // capacity of 10 leave nine in the buffer and return 10.
  return path.size() < capacity ? static_cast<DWORD>(path.size()) : Fail(ERROR_INSUFFICIENT_BUFFER, capacity);
}

BOOL GetUserNameW(wchar_t* buffer, DWORD* size) {
  passwd entry;
  passwd* found = nullptr;
  char texts[4096];
  getpwuid_r(geteuid(), &entry, texts, sizeof texts, &found);
  if (!found) return Fail(ERROR_GEN_FAILURE);

  const std::wstring name = transcode::ToUtf16(found->pw_name);
  // The old `*size` serves as the capacity, and the needed size with terminator replaces it even
  // when the copy fails.
  return CopyResult(name, buffer, std::exchange(*size, static_cast<DWORD>(name.size() + 1)));
}

void OutputDebugStringA(const char* text) { WriteAll(STDERR_FILENO, text); }

void halvo::platform::IgnoreFailedWriteSignals() {
  // With both signals ignored, a write to a closed pipe or past the file size limit returns an
  // error instead of ending the process.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}
