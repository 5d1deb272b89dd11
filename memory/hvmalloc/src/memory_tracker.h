#pragma once

#include <tbb/spin_mutex.h>

#include <array>
#include <functional>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "address_map.h"
#include "hvmalloc/mem_tag.h"
#include "stack_table.h"
#include "tag_registry.h"

namespace halvo::hvmalloc {

/// One thread's share. It outlives the thread, since other threads may free its blocks later.
struct alignas(64) ThreadAllocationInfo {
  std::vector<TagHash> tag_stack;  ///< Only the thread itself touches it.

  /// Guards the rest. Each thread has its own, so threads that allocate do not wait for each other.
  tbb::spin_mutex mutex;
  std::unordered_map<TagHash, std::string> details;
  absl::flat_hash_map<TagHash, std::int64_t> tag_sums;
  std::array<std::int64_t, 3> type_sums = {};
  int merge_count = 0;
};

/// One tag's live bytes over all threads, as of the last aggregation.
struct TagSummary {
  std::string name;
  std::string group;
  bool has_detail = false;
  std::string detail;
  std::int64_t sum = 0;
};

/// Everything that has been recorded since the profiler last started afresh. Thread-safe.
class MemoryTracker {
 public:
  MemoryTracker();

  TagHash ActiveTag();
  void PushTag(TagHash tag, const std::string* detail);
  void PopTag();

  void RecordAllocation(const void* address, std::uint32_t size, MemAllocType type);
  void DropAllocation(const void* address, MemAllocType type);

  /// What a debugger wants to know of a block. Without a record they give 0 and "UnTagged".
  std::uint32_t GetRecordSize(const void* address);
  std::string GetRecordTagName(const void* address);

  /// Sums up the threads, then shows each tag that has live bytes to `visit`, if given.
  void AggregateTags(const std::function<void(TagHash, const TagSummary&)>& visit = nullptr);

  StackTable& Stacks() { return stacks_; }

 private:
  struct AllocationRecord {
    TagHash tag = 0;
    std::uint32_t size = 0;
    ThreadAllocationInfo* thread = nullptr;
  };

  ThreadAllocationInfo& GetThreadData();
  static void Charge(const AllocationRecord& record, MemAllocType type, std::int64_t bytes);
  void MergeThread(ThreadAllocationInfo& thread);

  /// Tells this tracker from an earlier one at the same address.
  const std::uint64_t serial_;
  AddressMap<AllocationRecord> allocations_;
  StackTable stacks_;

  /// Guards the two tables. Taken before a thread's lock, never after.
  std::mutex mutex_;
  std::map<std::uint64_t, ThreadAllocationInfo> threads_;
  std::unordered_map<TagHash, TagSummary> summaries_;
};

}  // namespace halvo::hvmalloc
