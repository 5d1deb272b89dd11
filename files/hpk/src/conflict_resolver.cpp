/*
 * Reads a table of ids and archive names from memory and answers which archive an id belongs to.
 */
#include "hpk/conflict_resolver.h"

#include "bytes/reader.h"

namespace halvo {
namespace {

constexpr std::string_view kConflictMagic = "HVCF";
constexpr std::uint32_t kConflictVersion = 1;

}  // namespace

bool HpkConflictResolver::Load(const char* data, std::size_t size) {
  bytes::Reader in(bytes::AsBytes(data, size));
  std::uint32_t version = 0, count = 0;
  if (!in.Match(kConflictMagic) || !in.ReadInto(version, count) || version != kConflictVersion) return false;

  std::map<std::uint32_t, std::string> archives;
  // A false count cannot keep this running: each turn adds one id or fails, be it on exhausted
  // data or a repeated id.
  while (archives.size() < count) {
    const auto id = in.Read<std::uint32_t>();
    const auto archive = in.TakeUntil('\0');
    if (!id || !archive || !archives.try_emplace(*id, *archive).second) return false;
  }
  if (!in.AtEnd()) return false;
  // Replaced only now, so a failed Load keeps the earlier table.
  archives_ = std::move(archives);
  return true;
}

const std::string* HpkConflictResolver::Resolve(std::uint32_t id) const {
  const auto found = archives_.find(id);
  return found == archives_.end() ? nullptr : &found->second;
}

}  // namespace halvo
