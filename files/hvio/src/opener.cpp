/*
 * Holds what openers share without asking the system: the base class's defaults, the three
 * long-lived openers, the reserved types and tags, and path rules that work on text alone.
 */
#include "hvio/opener.h"

#include <algorithm>

#include "hvio/log_channel.h"
#include "os/openers.h"
#include "pathtext/pathtext.h"

namespace halvo::io {
namespace {

constexpr int kFirstFreeType = 5;
constexpr std::string_view kBuiltinTags[] = {"os", "cfile", "sys", "mmap", "asset", "obb", "patch_obb"};
constexpr std::string_view kRefusedInAsciiPaths = "\t\n\r \"':<>";

OpenerSys sys_opener;
OpenerCFile cfile_opener;
OpenerMMap mmap_opener;

}  // namespace

Opener::~Opener() = default;
bool Opener::IsReady() const { return true; }
bool Opener::CheckReady() { return true; }

Opener* GetOpener(OpenerType type) {
  switch (type) {
    case OpenerType_Sys: return &sys_opener;
    case OpenerType_CFile: return &cfile_opener;
    case OpenerType_MMap: return &mmap_opener;
    default: return nullptr;
  }
}

// Covers every number below 5, so also 3, which has no enumerator, and negative ones.
bool IsBuiltinOpener(int id) { return id < kFirstFreeType; }

bool IsBuiltinOpener(const std::string& tag) { return std::ranges::find(kBuiltinTags, tag) != std::end(kBuiltinTags); }

bool StandardizePathASCII(const std::string& path, std::string& out) {
  if (path.find_first_of(kRefusedInAsciiPaths) != std::string::npos) return false;
  // The result is built apart from `out`, so `out` may be `path` and keeps its content on failure.
  // "a\.\b/../c" becomes "a/c".
  auto resolved = ResolveRelativePath(path, '/');
  if (resolved) out = std::move(*resolved);
  return resolved.has_value();
}

std::optional<std::string> ResolveRelativePath(std::string_view path, char separator) {
  return pathtext::ResolveDots(path, separator, pathtext::Above::kFail);
}

}  // namespace halvo::io
