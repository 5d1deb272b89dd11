#pragma once

#include <optional>
#include <string>

#include "concurrent_map.h"
#include "tag_registry.h"

namespace halvo::hvmalloc {

/// What clients tell about tags besides allocations: memory without an address, and details. Thread-safe.
class TagLedger {
 public:
  /// False when the report changes nothing.
  bool Report(const void* key, int delta, TagHash active_tag);
  std::int64_t ReportedBytes(TagHash tag) const;

  void AppendDetail(TagHash tag, const char* text);
  std::optional<std::string> AppendedDetail(TagHash tag) const;

 private:
  struct ReportedEntry {
    TagHash tag;
    std::int64_t total;
  };

  void AddToTag(TagHash tag, int delta);

  ConcurrentMap<const void*, ReportedEntry> by_key_;
  ConcurrentMap<TagHash, std::int64_t> by_tag_;
  ConcurrentMap<TagHash, std::string> details_;
};

}  // namespace halvo::hvmalloc
