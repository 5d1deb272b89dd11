#include "utils/file_system.h"

#include "platform/files.h"
#include "platform/paths.h"
#include "utils/path.h"
#include "utils/text.h"

namespace halvo::utils {
namespace {

constexpr std::size_t kDrivePartLength = 3;  // "C:\"
constexpr int kWalkRefused = -1;

struct Entry {
  std::wstring name;
  bool is_directory;

  bool IsSelfOrParent() const { return name == L"." || name == L".."; }
};

/// Empty when the search cannot start.
std::vector<Entry> Search(const std::wstring& pattern) {
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return {};
  std::vector<Entry> entries;
  do {
    entries.push_back({found.cFileName, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return entries;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void MakeIfMissing(const std::wstring& directory) {
  if (!Exists(directory)) CreateDirectoryW(directory.c_str(), nullptr);
}

std::string AsPrefix(const char* directory) { return *directory ? std::string(directory) + '/' : ""; }

}  // namespace

bool IsRelativePath(const char* path) { return PathIsRelativeW(Utf8ToUtf16(path).c_str()); }

bool PathExists(const char* path) { return Exists(Utf8ToUtf16(path)); }

bool IsDirectory(const char* path) {
  const DWORD attributes = GetFileAttributesW(Utf8ToUtf16(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int StatFile(const char* path, struct _stat64i32* status) { return _stat64i32(path, status); }

bool MakeDirectories(const std::string& path) {
  const std::wstring wide = Utf8ToUtf16(path.c_str());
  if (path.size() < kDrivePartLength || !Exists(wide.substr(0, kDrivePartLength))) return false;
  for (std::size_t end = kDrivePartLength; (end = wide.find_first_of(L"\\/", end)) != std::wstring::npos;) {
    MakeIfMissing(wide.substr(0, ++end));
  }
  MakeIfMissing(wide);
  return IsDirectory(path);
}

bool ListDirectory(const std::string& directory, std::vector<std::string>& paths) {
  const std::vector<Entry> entries = Search(Utf8ToUtf16(directory.c_str()) + L"\\*");
  for (const Entry& entry : entries) {
    if (entry.name.starts_with(L'.')) continue;
    paths.push_back(NormalizeDirectory(directory + '\\' + Utf16ToUtf8(entry.name.c_str())));
  }
  return !entries.empty();  // A directory that can be read holds "." at least.
}

int WalkDirectory(const char* base, const char* sub, WalkCallback callback, void* user_value, bool recursive,
                  const char* pattern) {
  const std::string base_prefix = AsPrefix(base), prefix = base_prefix + AsPrefix(sub);
  int count = 0;
  for (const Entry& entry : Search(Utf8ToUtf16((prefix + pattern).c_str()))) {
    const std::string path = prefix + Utf16ToUtf8(entry.name.c_str());
    struct _stat64i32 status;
    if (StatFile(path.c_str(), &status) != 0) continue;
    ++count;

    const char* below_base = &path[base_prefix.size()];
    const auto report = [&](bool is_directory) {
      return callback(path.c_str(), below_base, &path[prefix.size()], is_directory, user_value);
    };
    if (status.st_mode & _S_IFREG) {
      if (!report(false)) return kWalkRefused;
    } else if ((status.st_mode & _S_IFDIR) && !entry.IsSelfOrParent() && report(true) && recursive) {
      const int below = WalkDirectory(base, below_base, callback, user_value, recursive, pattern);
      if (below < 0) return below;
      count += below;
    }
  }
  return count;
}

int WalkDirectory(const char* base, WalkCallback callback, void* user_value, bool recursive, const char* pattern) {
  return WalkDirectory(base, "", callback, user_value, recursive, pattern);
}

void WalkDirectoryTree(const wchar_t* directory, TreeCallback callback, const wchar_t* exclusion) {
  const std::wstring path = directory;
  if (path.find(exclusion) != std::wstring::npos) return;
  for (const Entry& entry : Search(path + L"\\*")) {
    if (!entry.is_directory) {
      callback(directory, entry.name.c_str());
    } else if (!entry.IsSelfOrParent()) {
      WalkDirectoryTree((path + L'\\' + entry.name).c_str(), callback, exclusion);
    }
  }
}

}  // namespace halvo::utils
