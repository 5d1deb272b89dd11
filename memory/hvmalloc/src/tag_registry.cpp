/*
 * Maps each tag hash back to its key text, in one map for the whole process.
 */
#include "tag_registry.h"

#include "concurrent_map.h"
#include "namehash/namehash.h"

namespace halvo::hvmalloc {
namespace {

constexpr char kUntagged[] = "UnTagged";

using Registry = ConcurrentMap<TagHash, std::string>;

Registry& Keys() {
  static auto* const keys = new Registry;  // Never destroyed: static destructors may still push tags.
  return *keys;
}

}  // namespace

TagHash UntaggedHash() {
  static const TagHash hash = NameHashLegacy(kUntagged);
  return hash;
}

TagHash RegisterTagKey(const std::string& key) {
  const TagHash tag = NameHashLegacy(key.c_str());
  // The insertion succeeds only for a new hash, so pushing a key again, or one that collides,
  // leaves the stored text alone.
  if (Registry::accessor entry; Keys().insert(entry, tag)) entry->second = key;
  return tag;
}

std::string TagKey(TagHash tag) {
  Registry::const_accessor entry;
  return Keys().find(entry, tag) ? entry->second : kUntagged;
}

}  // namespace halvo::hvmalloc
