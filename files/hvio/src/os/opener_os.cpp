/*
 * Answers the path questions of the operating system's openers through Win32 calls, converting
 * UTF-8 to UTF-16 on the way in and back on the way out. No state is kept between calls. Both
 * listings run on one directory walk, which leaves out "." and ".." and finds nothing where the
 * search fails.
 */
#include <bit>
#include <queue>

#include "os/handle.h"
#include "os/openers.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "transcode/transcode.h"

namespace halvo::io {
namespace {

using transcode::ToUtf16;
using transcode::ToUtf8;

constexpr std::int64_t kFileTimeTicksPerSecond = 10'000'000;
constexpr std::int64_t kSecondsFrom1601To1970 = 11'644'473'600;

/// Whether there is something at the path, and it is a directory or not as asked.
bool Exists(const std::string& path, bool as_directory) {
  const DWORD attributes = GetFileAttributesW(ToUtf16(path).c_str());
  // The failure value has all bits set, the directory bit too, so it must be ruled out first.
  return attributes != INVALID_FILE_ATTRIBUTES && ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) == as_directory;
}

/// Calls `visit(name, is_directory)` for each entry of a directory whose path ends in a backslash.
void ForEachEntry(const std::string& directory, auto visit) {
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(ToUtf16(directory + '*').c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  // A search handle needs FindClose, not the CloseHandle that `Handle` would call.
  const std::unique_ptr<void, BOOL (*)(HANDLE)> closer(search, FindClose);
  // FindFirstFileW has already filled in the first entry, so it is visited before the next is
  // asked for.
  do {
    const std::string name = ToUtf8(found.cFileName);
    if (name != "." && name != "..") visit(name, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
  } while (FindNextFileW(search, &found));
}

}  // namespace

bool OpenerOS::ExistsFile(const std::string& path) const { return Exists(path, false); }

bool OpenerOS::IsDirectory(const std::string& path) const { return Exists(path, true); }

bool OpenerOS::Standardize(const std::string& path, std::string& out) const {
  wchar_t buffer[platform::kLongPath];
  std::wstring absolute = ToUtf16(path);
  if (PathIsRelativeW(absolute.c_str())) {
    const DWORD length = GetCurrentDirectoryW(platform::kLongPath, buffer);
    // For a buffer that is too small the call gives the size needed instead of 0, hence the second
    // test.
    if (length == 0 || length >= platform::kLongPath) return false;
    absolute = buffer + (L'\\' + absolute);
  }
  // `absolute` holds its own copy of the current directory by now, so `buffer` is free for the
  // result. In "C:\x", "a\..\b" gives "C:\x\b".
  if (!PathCanonicalizeW(buffer, absolute.c_str())) return false;
  out = ToUtf8(buffer);
  return true;
}

std::int64_t OpenerOS::GetTimestamp(const std::string& path) const {
  const Handle file = OpenForReading(ToUtf16(path), FILE_SHARE_READ);
  FILETIME written;
  if (!file || !GetFileTime(file.get(), nullptr, nullptr, &written)) return -1;
  // File times count 100-nanosecond ticks from 1601: 116444736010000000 ticks are 11644473601
  // seconds, which gives 1.
  return std::bit_cast<std::int64_t>(written) / kFileTimeTicksPerSecond - kSecondsFrom1601To1970;
}

bool OpenerOS::CreateDirectories(const std::string& path) {
  return SHCreateDirectoryExW(nullptr, ToUtf16(path).c_str(), nullptr) == ERROR_SUCCESS;
}

bool OpenerOS::Remove(const std::string& path) { return DeleteFileW(ToUtf16(path).c_str()); }

bool OpenerOS::RemoveAll(const std::string& path) {
  // The call takes a list of terminated paths, so nothing behind a NUL in the path may get into it.
  const std::wstring list = ToUtf16(path.c_str()) + L'\0';
  SHFILEOPSTRUCTW operation = {.wFunc = FO_DELETE, .pFrom = list.c_str(), .fFlags = FOF_NO_UI};
  return SHFileOperationW(&operation) == 0;
}

void OpenerOS::ListPathsUnderDirectory(const std::string& dir, std::vector<std::string>& out) const {
  std::string directory;
  if (!Standardize(dir, directory)) return;
  // A drive's root, such as "C:\", already ends in a backslash.
  if (!directory.ends_with('\\')) directory += '\\';
  ForEachEntry(directory, [&](const std::string& name, bool) { out.push_back(directory + name); });
}

void OpenerOS::ListRelativeFilesUnderDirectory(const std::string& dir, bool recursive,
                                               std::vector<std::string>& out) const {
  const std::string top = dir + '\\';
  std::queue<std::string> prefixes({""});
  // Goes breadth first, and an entry is popped only after its walk, because `prefix` refers to it.
  // Pushing to the queue's deque leaves that reference valid.
  for (; !prefixes.empty(); prefixes.pop()) {
    const std::string& prefix = prefixes.front();
    ForEachEntry(top + prefix, [&](const std::string& name, bool is_directory) {
      if (!is_directory) {
        // Prefixes start empty and end in a backslash, so a file x in folder sub is listed as
        // "sub\x", without `dir`.
        out.push_back(prefix + name);
      } else if (recursive) {
        prefixes.push(prefix + name + '\\');
      }
    });
  }
}

}  // namespace halvo::io
