#include "utils/directories.h"

#include <atomic>
#include <optional>

#include "basekit/critical_section.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "utils/file_system.h"
#include "utils/path.h"
#include "utils/text.h"

namespace halvo::utils {
namespace {

/// Asks with ever larger buffers until the answer fits. `ask` gives the length, or at least the capacity, or 0.
template <class Ask>
std::optional<std::string> ReadPath(Ask ask) {
  for (std::wstring buffer(MAX_PATH, L'\0');; buffer.resize(2 * buffer.size())) {
    const DWORD length = ask(buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::nullopt;
    if (length < buffer.size()) return NormalizeDirectory(Utf16ToUtf8(buffer.c_str()));
  }
}

struct WorkingDirectoryCache {
  common::CriticalSection lock;
  std::atomic<bool> filled = false;
  std::string path;
};

WorkingDirectoryCache& Cache() {
  static WorkingDirectoryCache cache;
  return cache;
}

}  // namespace

std::string GetExecutablePath() {
  return ReadPath([](wchar_t* buffer, DWORD capacity) { return GetModuleFileNameW(nullptr, buffer, capacity); })
      .value_or("");
}

std::string GetExecutableDirectory() {
  const std::string path = GetExecutablePath();
  return PathExists(path) ? ParentPath(path) : "";
}

const std::string* GetWorkingDirectory() {
  WorkingDirectoryCache& cache = Cache();
  if (cache.filled) return &cache.path;

  const std::lock_guard guard(cache.lock);
  if (!cache.filled) {
    auto path = ReadPath([](wchar_t* buffer, DWORD capacity) { return GetCurrentDirectoryW(capacity, buffer); });
    if (!path) return nullptr;
    cache.path = std::move(*path);
    cache.filled = true;
  }
  return &cache.path;
}

std::string WorkingDirectoryOrEmpty() {
  const std::string* path = GetWorkingDirectory();
  return path ? *path : "";
}

bool SetWorkingDirectory(const std::string& path) {
  const std::lock_guard guard(Cache().lock);
  Cache().filled = false;
  return SetCurrentDirectoryW(Utf8ToUtf16(path.c_str()).c_str());
}

std::string DocumentsDirectory(const std::string& working_directory) { return working_directory + "\\Documents"; }

}  // namespace halvo::utils
