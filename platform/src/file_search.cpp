#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "failure.h"
#include "pathtext/pathtext.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "text_result.h"
#include "transcode/transcode.h"

using namespace halvo;
using namespace halvo::platform;

namespace {

struct Entry {
  std::string name;
  bool is_directory;
};

/// What the handle of a search points at.
struct Search {
  std::vector<Entry> entries;
  std::size_t next = 0;
};

DWORD Attributes(bool is_directory) { return is_directory ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL; }

/// The host's form of a name with wildcards, in which a bracket has a meaning too.
std::string HostWildcards(std::string_view name) {
  if (name == "*.*") return "*";  // On Windows it also finds names without a dot.
  std::string wildcards;
  for (const char character : name) {
    if (character == '[') wildcards += '\\';
    wildcards += character;
  }
  return wildcards;
}

/// Whether `directory`, which ends in a slash, or one of those that its path names on the way is `target`.
bool PassesThrough(const std::string& directory, const struct stat& target) {
  for (auto slash = directory.find('/'); slash != std::string::npos; slash = directory.find('/', slash + 1)) {
    struct stat step;
    if (stat(directory.substr(0, slash + 1).c_str(), &step) != 0) continue;
    if (step.st_dev == target.st_dev && step.st_ino == target.st_ino) return true;
  }
  return false;
}

/// Gives nothing for an entry that searches leave out.
std::optional<Entry> Describe(const std::string& directory, const dirent& entry) {
  std::string name = entry.d_name;
  if (name.find('\\') != std::string::npos) return std::nullopt;
  if (name == "." || name == "..") return Entry{std::move(name), true};
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return Entry{std::move(name), entry.d_type == DT_DIR};

  struct stat target;
  if (stat((directory + name).c_str(), &target) != 0) return std::nullopt;
  if (S_ISDIR(target.st_mode) && PassesThrough(directory, target)) return std::nullopt;
  return Entry{std::move(name), S_ISDIR(target.st_mode)};
}

}  // namespace

DWORD GetFileAttributesW(const wchar_t* path) {
  struct stat status;
  if (stat(HostPath(path).c_str(), &status) != 0) return FailFromErrno(INVALID_FILE_ATTRIBUTES);
  return Attributes(S_ISDIR(status.st_mode));
}

HANDLE FindFirstFileW(const wchar_t* pattern, WIN32_FIND_DATAW* found) {
  std::string host = HostPath(pattern);
  if (!host.starts_with('/')) host.insert(0, "./");
  const std::size_t name_start = pathtext::NameStart(host, "/");
  const std::string directory = host.substr(0, name_start);
  const std::string wildcards = HostWildcards(host.substr(name_start));

  const std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(directory.c_str()), closedir);
  if (!listing) return Fail(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(), INVALID_HANDLE_VALUE);
  auto search = std::make_unique<Search>();
  while (const dirent* entry = readdir(listing.get())) {
    if (fnmatch(wildcards.c_str(), entry->d_name, 0) != 0) continue;
    if (auto described = Describe(directory, *entry)) search->entries.push_back(std::move(*described));
  }
  std::sort(search->entries.begin(), search->entries.end(),
            [](const Entry& left, const Entry& right) { return left.name < right.name; });

  return FindNextFileW(search.get(), found) ? search.release() : Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
}

BOOL FindNextFileW(HANDLE handle, WIN32_FIND_DATAW* found) {
  if (!handle || handle == INVALID_HANDLE_VALUE) return Fail(ERROR_INVALID_HANDLE);
  Search& search = *static_cast<Search*>(handle);
  if (search.next == search.entries.size()) return Fail(ERROR_NO_MORE_FILES);
  const Entry& entry = search.entries[search.next++];
  found->dwFileAttributes = Attributes(entry.is_directory);
  return CopyResult(transcode::ToUtf16(entry.name), found->cFileName, MAX_PATH);
}

BOOL FindClose(HANDLE handle) {
  if (!handle || handle == INVALID_HANDLE_VALUE) return Fail(ERROR_INVALID_HANDLE);
  delete static_cast<Search*>(handle);
  return TRUE;
}
