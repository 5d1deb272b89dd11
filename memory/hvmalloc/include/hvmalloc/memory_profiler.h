#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "hvmalloc/export.h"
#include "hvmalloc/mem_tag.h"

namespace halvo::hvmalloc {

class MemoryTracker;
class TagLedger;

/// Any other value records as `RecordMode_Tags` does.
enum RecordMode : std::int32_t {
  RecordMode_Off = 0,
  RecordMode_Tags = 1,
  RecordMode_Stacks = 2,  ///< Also the call stack of each allocation above 16 bytes.
};

/// Allocations with the same call stack: its text, then their size and their count. The size stops at `INT_MAX`.
using LeakEntry = std::pair<std::string, std::pair<int, int>>;

/// Charges the allocations that clients report to the tag that is active on their thread.
///
/// It intercepts nothing: call `OnRecordAlloc` and `OnRecordFree` next to the allocator, or from an allocation hook.
/// What the profiler allocates for itself is not recorded, even if the hook reports it. Nothing is recorded before
/// `StaticInitialize` or while the mode is off. Any thread may call anything; a call fails only by throwing
/// `std::bad_alloc`, and a report file that cannot be written is skipped.
class HVMALLOC_API MemoryProfiler {
 public:
  /// One tag's live memory. The names stay valid until a later aggregation drops the tag, or the records go.
  struct RootAllocationInfo {
    const char* group_name = nullptr;
    const char* name = nullptr;
    std::int64_t size = 0;
    std::uint32_t reserved[3] = {};
    bool has_detail = false;
    std::string detail = {};
  };

  /// Whether any profiler has ever been initialised.
  static std::atomic<bool> m_is_init;

  /// Allocates nothing, so a hook may call it. After `StaticDestroy` it makes a new profiler.
  static MemoryProfiler& Instance();
  static void StaticDestroy();

  MemoryProfiler();
  /// Calls `ReportLeaks` with an empty path.
  ~MemoryProfiler();

  /// Starts afresh: forgets all records and tag stacks, but not what `Report` and `AppendDetail` were told.
  void StaticInitialize();
  /// Valid from one `StaticInitialize` to the next.
  MemoryTracker& GetTracker() { return *tracker_; }

  /// While the mode is off, frees are not seen either.
  void SetRecordMode(int mode) { mode_ = static_cast<RecordMode>(mode); }
  RecordMode GetRecordMode() const { return mode_; }

  /// While the calling thread is locked, its allocations and frees are ignored.
  bool IsRecursiveLock() const;
  void LockRecursive();
  void UnLockRecursive();

  // Tags. Each thread has its own stack. The flag is part of the tag, and each push with a detail is a new tag.

  void PushTag(int tag, bool flag);
  void PushTag(MemTag tag, bool flag);
  void PushTag(std::string name, bool flag);
  void PushTag(int tag, std::string detail, bool flag);
  void PushTag(std::string name, std::string detail, bool flag);
  void PopTag();
  std::uint32_t GetActiveHashTag();
  /// Adds to the active tag's detail.
  void AppendDetail(MemTag unused, const char* text);

  // Recording

  /// An address that is recorded twice counts twice, though its free takes back only the second size.
  void OnRecordAlloc(const void* address, std::uint32_t size, MemTag unused, MemAllocType type);
  /// Any thread may free; the bytes go back to the thread and tag that allocated them.
  void OnRecordFree(const void* address, MemAllocType type);

  /// Memory without an address, such as a texture's. A positive `delta` counts only for a key that has no bytes yet,
  /// and any other only for a key that has.
  void Report(MemTag unused, const void* key, int delta);
  std::uint64_t GetReportedSize() const { return reported_size_; }

  // Sums by tag

  /// Aggregates the threads' sums.
  void Update();
  /// Aggregates, then appends each tag that has recorded bytes; its size includes what `Report` was told.
  void GetTagGroupInfo(std::vector<RootAllocationInfo>& tags);
  /// Aggregates unless this profiler ever has.
  void GetTagTreeInfo();

  // Sums by call stack

  /// In `RecordMode_Stacks` only, writes the live allocations to two files: "leaks.txt" stands for
  /// "leaks_by_count.txt" and "leaks_by_size.txt", and an empty path for "memory_leak_by_count.log" and
  /// "memory_leak_by_size.log" in the working directory.
  void ReportLeaks(std::string path);
  /// Makes the live allocations the baseline, and reports them unless the path is empty.
  void SnapShot(std::string path);
  /// Ends the period that `SnapShot` began and gives its allocations that still live: the first `count` by count, then
  /// the first `count` by size. Writes them all unless the path is empty.
  std::vector<LeakEntry> Diff(int count, std::string path);

  /// The calling function and its callers, 20 at most, less the first `start`: a tab, a name and a line feed each.
  static std::string GetCurrStackTrace(std::uint32_t start);
  /// As return addresses, and beginning with the calling function's caller.
  static std::vector<std::uint64_t> GetCurrStackTraceAddr(std::uint32_t start);

 private:
  class Access;

  bool IsOn() const { return mode_.load(std::memory_order_relaxed) != RecordMode_Off; }
  void Push(std::string_view name, bool flag, const std::string* detail);
  void ReplaceTracker(std::unique_ptr<MemoryTracker> tracker);

  std::atomic<RecordMode> mode_ = RecordMode_Off;
  std::atomic<MemoryTracker*> tracker_ = nullptr;  ///< Owned.
  std::unique_ptr<TagLedger> ledger_;              ///< Made along with the first tracker.
  std::atomic<bool> has_aggregated_ = false;
  std::atomic<int> detail_counter_ = 0;
  std::atomic<std::uint64_t> reported_size_ = 0;
};

}  // namespace halvo::hvmalloc

extern "C" {

/// `OnRecordAlloc` and `OnRecordFree` of the process-wide profiler. A recorded call stack begins with the caller.
HVMALLOC_API void RegisterAllocation(const void* address, std::uint32_t size);
HVMALLOC_API void UnRegisterAllocation(const void* address);
}
