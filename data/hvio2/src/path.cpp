/*
 * Offers path functions on C strings and std::string over those of hvio3, with some rules of its
 * own, such as an empty stem for a name without an extension. CombinePath and GetRelativeDir are
 * built from the smaller functions: they cut with GetDirName, join plain text and let FormatPath
 * settle the dots and slashes.
 */
#include "hvio2/path.h"

#include <string_view>

#include "basekit/text.h"
#include "hvio3/path.h"
#include "pathtext/pathtext.h"

namespace halvo::hvio {
namespace {

constexpr char kMetaExtension[] = ".hvasset";

using pathtext::IsSeparator;

/// The length of the directories that both paths begin with.
std::size_t CommonDirectoryLength(const char* a, const char* b) {
  std::size_t common = 0;
  for (std::size_t i = 0; a[i] != '\0'; ++i) {
    if (IsSeparator(a[i]) && IsSeparator(b[i])) {
      // Moves only past a separator, so a/bc/x and a/b/ share a/ (length 2), not a/b.
      common = i + 1;
    } else if (a[i] != b[i]) {
      // Also stops at the end of b, whose terminator equals no character of a.
      break;
    }
  }
  return common;
}

/// One "../" for each directory of the path.
std::string WayOutOf(const char* path) {
  std::string way;
  for (char previous = '\0'; *path != '\0'; previous = *path++) {
    // A doubled separator counts once, and a last part without one is a file name: d//e/ gives
    // ../../ and b/c.txt gives ../.
    if (IsSeparator(*path) && *path != previous) way += "../";
  }
  return way;
}

}  // namespace

std::string AppendPath(const char* path, const char* more) {
  std::string joined = path;
  AppendPath(joined, more);
  return joined;
}

std::string& AppendPath(std::string& path, const char* more) {
  const bool separated = IsSeparator(more[0]) || (!path.empty() && IsSeparator(path.back()));
  // The tail is complete before path grows, so `more` may point into path. An empty path still
  // gets the slash: x becomes /x.
  return path += std::string(separated ? "" : "/") + more;
}

std::string CombinePath(const char* base, const char* path) {
  // A full path is returned unformatted. Otherwise dir/file.txt and ../x make dir/../x, which
  // becomes x.
  return IsPhysicalPath(path) ? path : FormatPath((GetDirName(base) + path).c_str());
}

std::string FormatPath(const char* path) {
  // hvio3::FormatPath leaves one separator of a leading pair, so the other is put back for names
  // like //server/b.
  const bool starts_with_pair = IsSeparator(path[0]) && IsSeparator(path[1]);
  return (starts_with_pair ? "/" : "") + hvio3::FormatPath(path);
}

std::string GetRelativeDir(const char* path, const char* base) {
  const std::size_t common = CommonDirectoryLength(path, base);
  // For a/b/c/x.txt and the base a/b/d/e/ the common part is 4 long; ../../ and c/ make ../../c/.
  return FormatPath((WayOutOf(base + common) + GetDirName(path + common)).c_str());
}

std::string& RemoveBackslash(std::string& path) { return hvio3::RemoveBackslashInplace(path); }
std::string ToNativePath(const char* path) { return hvio3::ToNativePath(path); }
std::string ToNativePath(const std::string& path) { return hvio3::ToNativePath(path); }

std::string GetDeviceName(const char* path) {
  return std::string(IsPhysicalPath(path) ? hvio3::GetDeviceName(path) : "");
}
// The result points into path and ends at the same terminator, so it must not outlive path.
const char* GetPathWithoutDevice(const char* path) { return hvio3::GetPathWithoutDevice(path).data(); }

std::string GetDirName(const char* path) { return std::string(hvio3::GetDirName(path)); }
std::string GetParentDirName(const char* path) { return std::string(hvio3::GetParentDirName(path)); }
std::string GetFileName(const char* path) { return std::string(hvio3::GetFileName(path)); }

std::string GetFileNameWithoutExtension(const char* path) {
  const std::string_view stem = hvio3::GetFileNameWithoutExtension(path);
  return std::string(stem == hvio3::GetFileName(path) ? "" : stem);
}

std::string GetFileExtension(const char* path) { return std::string(hvio3::GetFileExtension(path)); }
std::string RemoveFileExtension(const char* path) { return std::string(hvio3::RemoveFileExtension(path)); }

std::string ReplaceFileExtension(const char* path, const char* extension) {
  return hvio3::ReplaceFileExtension(path, extension);
}

bool MatchFileExtension(const char* path, const char* extension) {
  return extension && hvio3::MatchFileExtension(path, extension, /*ignore_case=*/true);
}

std::string GetMetaFileName(const char* path, const char* extension) { return hvio3::GetMetaFileName(path, extension); }

std::string GetMetaOutputFileName(const char* path, const char* extension) {
  // The meta extension goes first, so that the inner one is replaced: a/b.tga.hvasset with .dds
  // gives a/b.dds.
  const bool is_meta = MatchFileExtension(path, kMetaExtension);
  return hvio3::ReplaceFileExtension(is_meta ? hvio3::RemoveFileExtension(path) : path, extension);
}

bool IsFileSpec(const char* path) { return hvio3::IsFileSpec(path); }
// A device name such as res:/a counts too, not just a drive letter; c:x does not.
bool IsPhysicalPath(const char* path) { return hvio3::IsFullPath(path); }
bool IsRelativePath(const char* path) { return !IsPhysicalPath(path); }

std::wstring ToUtf16Path(const char* path) { return common::Utf8ToUtf16(path, common::kUpToTerminator); }
std::wstring ToUtf16Path(const std::string& path) { return common::Utf8ToUtf16(path); }
std::string ToUtf8Path(const wchar_t* path) { return common::Utf16ToUtf8(path, common::kUpToTerminator); }
std::string ToUtf8Path(const std::wstring& path) { return common::Utf16ToUtf8(path); }

}  // namespace halvo::hvio
