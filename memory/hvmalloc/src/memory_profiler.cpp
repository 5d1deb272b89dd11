/*
 * Connects the profiler's public calls to the current tracker and the ledger. A call that needs
 * the tracker makes an `Access`, which takes a seat, reads the tracker pointer and keeps both
 * until the call ends. Replacing the tracker swaps the pointer first and then waits for the seats,
 * so no call is left with a destroyed tracker. The ledger outlives each tracker it is used with,
 * and so is reached only through a successful `Access`.
 */
#include "hvmalloc/memory_profiler.h"

#include <algorithm>
#include <climits>
#include <thread>

#include "hvmalloc/memory_manager.h"
#include "memory_tracker.h"
#include "tag_ledger.h"
#include "tag_table.h"
#include "this_thread.h"

namespace halvo::hvmalloc {
namespace {

// The process-wide profiler lies in static storage: making it on the heap would call the hook that is asking for it.
alignas(MemoryProfiler) std::byte instance_storage[sizeof(MemoryProfiler)];
// Constant initialisation lets a hook use the pointer and the mutex even before this file's
// dynamic initialisers have run.
constinit std::atomic<MemoryProfiler*> instance = nullptr;
constinit std::mutex instance_mutex;

// Keeps two callers of `StaticInitialize` from both making the ledger.
constinit std::mutex initialization_mutex;

/// A call holds a seat while it uses a tracker. Each thread prefers its own, so seats cost next to nothing.
struct alignas(64) Seat {
  std::atomic<bool> is_taken = false;
};
constinit Seat seats[512];

Seat& TakeSeat() {
  // Moves on past seats in use: ids 3 and 515 both start at seat 3. One thread may hold two seats,
  // as when `SnapShot` calls `ReportLeaks`. While all 512 are taken, this spins.
  for (std::uint64_t number = this_thread.Id();; ++number) {
    if (Seat& seat = seats[number % std::size(seats)]; !seat.is_taken.exchange(true)) return seat;
  }
}

// Call this after the tracker pointer has been swapped. Seeing each seat free once is then enough,
// since whoever takes it later reads the new pointer. A thread that holds an `Access` must not
// come here, as it would wait for itself.
void WaitForEarlierUsers() {
  for (const Seat& seat : seats) {
    while (seat.is_taken) std::this_thread::yield();
  }
}

void AppendFirst(int count, const std::vector<LeakGroup>& groups, std::vector<LeakEntry>& entries) {
  // 3221225472 bytes, for example, become 2147483647.
  const auto saturate = [](std::int64_t value) { return static_cast<int>(std::min<std::int64_t>(value, INT_MAX)); };
  for (int i = 0; i < count && i < std::ssize(groups); ++i) {
    entries.push_back({groups[i].text, {saturate(groups[i].size), saturate(groups[i].count)}});
  }
}

}  // namespace

/// One call's hold on the tracker, if there is one. Other threads go on allocating while the process exits, so a
/// tracker is destroyed only when its last user has left.
class MemoryProfiler::Access {
 public:
  // The seat has to be taken before the pointer is read. The other way round, the tracker could be
  // destroyed between the two steps. The order of the member declarations ensures this.
  explicit Access(MemoryProfiler& profiler) : seat_(TakeSeat()), tracker_(profiler.tracker_) {}
  // The release makes all that this call did to the tracker visible to the thread that finds the
  // seat free and then destroys it.
  ~Access() { seat_.is_taken.store(false, std::memory_order_release); }

  explicit operator bool() const { return tracker_ != nullptr; }
  MemoryTracker* operator->() const { return tracker_; }

 private:
  ReentryGuard guard_;
  Seat& seat_;
  MemoryTracker* tracker_;
};

// Life cycle

std::atomic<bool> MemoryProfiler::m_is_init = false;

MemoryProfiler& MemoryProfiler::Instance() {
  if (MemoryProfiler* profiler = instance) return *profiler;
  const std::lock_guard lock(instance_mutex);
  // Tested again under the mutex, as another thread may have made the profiler meanwhile. The
  // constructor allocates nothing, so no hook comes back here while the mutex is held.
  if (!instance) instance = new (instance_storage) MemoryProfiler;
  return *instance;
}

// The pointer is cleared only after the destructor has run. Were it null earlier, an allocation
// made for the last report could lead a hook into `Instance`, which would lock the same mutex
// again. A second call finds null and does nothing.
void MemoryProfiler::StaticDestroy() {
  const std::lock_guard lock(instance_mutex);
  if (MemoryProfiler* profiler = instance) profiler->~MemoryProfiler();
  instance = nullptr;
}

MemoryProfiler::MemoryProfiler() = default;

// The report comes first, as it needs both the mode and the tracker. The ledger goes last, when no
// call can still be using it.
MemoryProfiler::~MemoryProfiler() {
  const ReentryGuard guard;
  ReportLeaks("");
  mode_ = RecordMode_Off;
  ReplaceTracker(nullptr);
  ledger_.reset();
}

void MemoryProfiler::StaticInitialize() {
  const ReentryGuard guard;
  MemoryManager::Instance();  // Its end, at exit, is what writes the last reports.
  const std::lock_guard lock(initialization_mutex);
  m_is_init = true;
  // Made before the tracker is published, so whoever sees a tracker can use the ledger without a
  // test.
  if (!ledger_) ledger_ = std::make_unique<TagLedger>();
  ReplaceTracker(std::make_unique<MemoryTracker>());
}

// `previous` is destroyed on return, after the wait. With null, later calls find no tracker and do
// nothing.
void MemoryProfiler::ReplaceTracker(std::unique_ptr<MemoryTracker> tracker) {
  const std::unique_ptr<MemoryTracker> previous(tracker_.exchange(tracker.release()));
  if (previous) WaitForEarlierUsers();
}

bool MemoryProfiler::IsRecursiveLock() const { return this_thread.is_in_profiler; }
void MemoryProfiler::LockRecursive() { this_thread.is_in_profiler = true; }
void MemoryProfiler::UnLockRecursive() { this_thread.is_in_profiler = false; }

// Tags

void MemoryProfiler::PushTag(int tag, bool flag) { PushTag(static_cast<MemTag>(tag), flag); }
void MemoryProfiler::PushTag(MemTag tag, bool flag) { Push(GetMemTagName(tag), flag, nullptr); }
void MemoryProfiler::PushTag(std::string name, bool flag) { Push(name, flag, nullptr); }
void MemoryProfiler::PushTag(std::string name, std::string detail, bool flag) { Push(name, flag, &detail); }

void MemoryProfiler::PushTag(int tag, std::string detail, bool flag) {
  Push(GetMemTagName(static_cast<MemTag>(tag)), flag, &detail);
}

void MemoryProfiler::Push(std::string_view name, bool flag, const std::string* detail) {
  if (!IsOn()) return;
  const Access tracker(*this);
  if (!tracker) return;
  // The name "Mesh" with the flag set gives "Mesh##T"; with a detail and the counter at 7 it gives
  // "Mesh##T##7Detail".
  std::string key = std::string(name) + (flag ? "##T" : "##F");
  if (detail) key += "##" + std::to_string(detail_counter_++) + "Detail";
  tracker->PushTag(RegisterTagKey(key), detail);
}

void MemoryProfiler::PopTag() {
  if (!IsOn()) return;
  if (const Access tracker(*this); tracker) tracker->PopTag();
}

std::uint32_t MemoryProfiler::GetActiveHashTag() {
  const Access tracker(*this);
  return tracker ? tracker->ActiveTag() : UntaggedHash();
}

void MemoryProfiler::AppendDetail(MemTag, const char* text) {
  if (!IsOn()) return;
  if (const Access tracker(*this); tracker) ledger_->AppendDetail(tracker->ActiveTag(), text);
}

// Recording

[[gnu::noinline]] void MemoryProfiler::OnRecordAlloc(const void* address, std::uint32_t size, MemTag,
                                                     MemAllocType type) {
  // The thread's lock is tested before an `Access` is made, so a hook's report of the profiler's
  // own allocation ends here without taking a seat.
  if (!IsOn() || IsRecursiveLock()) return;
  const Access tracker(*this);
  if (!tracker) return;
  tracker->RecordAllocation(address, size, type);
  // The return address marks where the client's part of the stack begins. It is this function's
  // own only because inlining is forbidden.
  if (mode_ == RecordMode_Stacks) tracker->Stacks().RecordStack(address, size, __builtin_return_address(0));
}

// Report a free before the block goes back to its allocator. Afterwards another thread may get the
// same address, and its new record would be removed instead.
void MemoryProfiler::OnRecordFree(const void* address, MemAllocType type) {
  if (!IsOn() || IsRecursiveLock()) return;
  if (const Access tracker(*this); tracker) tracker->DropAllocation(address, type);
}

void MemoryProfiler::Report(MemTag, const void* key, int delta) {
  if (!IsOn()) return;
  const Access tracker(*this);
  if (!tracker || !ledger_->Report(key, delta, tracker->ActiveTag())) return;
  // A negative `delta` converts modulo 2^64, so adding it subtracts: -256 lowers both counters by
  // 256.
  MemoryManager::Instance().IncreaseAllocSize(delta);
  reported_size_ += delta;
}

// Sums by tag

void MemoryProfiler::Update() {
  if (!IsOn()) return;
  const Access tracker(*this);
  if (!tracker) return;
  tracker->AggregateTags();
  has_aggregated_ = true;
}

void MemoryProfiler::GetTagTreeInfo() {
  if (!has_aggregated_) Update();
}

void MemoryProfiler::GetTagGroupInfo(std::vector<RootAllocationInfo>& tags) {
  if (!IsOn()) return;
  std::vector<RootAllocationInfo> rows;
  if (const Access tracker(*this); tracker) {
    tracker->AggregateTags([&](TagHash tag, const TagSummary& summary) {
      const auto appended = summary.has_detail ? ledger_->AppendedDetail(tag) : std::nullopt;
      // These pointers lead into the tracker's own rows, which is why the names last only as long
      // as a row does.
      rows.push_back({.group_name = summary.group.c_str(),
                      .name = summary.name.c_str(),
                      .size = summary.sum + ledger_->ReportedBytes(tag),
                      .has_detail = summary.has_detail,
                      .detail = appended ? summary.detail + "##" + *appended : summary.detail});
    });
    has_aggregated_ = true;
  }
  // Outside the guard: growing the caller's vector frees a block that may be recorded.
  std::move(rows.begin(), rows.end(), std::back_inserter(tags));
}

// Sums by call stack

void MemoryProfiler::ReportLeaks(std::string path) {
  if (mode_ != RecordMode_Stacks) return;
  if (const Access tracker(*this); tracker) WriteLeakReports(Ranking(tracker->Stacks().CollectAll()), path);
}

void MemoryProfiler::SnapShot(std::string path) {
  const Access tracker(*this);
  if (!tracker) return;
  tracker->Stacks().MarkBaseline();
  // The baseline does not narrow this report, which still covers all live allocations.
  if (!path.empty()) ReportLeaks(path);
}

std::vector<LeakEntry> MemoryProfiler::Diff(int count, std::string path) {
  const Access tracker(*this);
  if (!tracker) return {};
  const Ranking added(tracker->Stacks().CollectAdded());
  if (!path.empty()) WriteDiffReport(added, path);

  std::vector<LeakEntry> entries;
  // A `count` of 2 gives up to four entries, and one call stack may appear in both halves. A
  // `count` of 0 or less gives none.
  AppendFirst(count, added.by_count, entries);
  AppendFirst(count, added.by_size, entries);
  return entries;
}

[[gnu::noinline]] std::string MemoryProfiler::GetCurrStackTrace(std::uint32_t start) {
  const ReentryGuard guard;
  const CallStack stack = GetCallStackHelper().CaptureFrom(__builtin_return_address(0), 0);
  // `start` is taken off after the capture, so a `start` of 5 leaves at most 15 lines.
  return GetCallStackHelper().FramesToText(stack.From(start), "\t");
}

[[gnu::noinline]] std::vector<std::uint64_t> MemoryProfiler::GetCurrStackTraceAddr(std::uint32_t start) {
  const ReentryGuard guard;
  const CallStack stack = GetCallStackHelper().CaptureFrom(__builtin_return_address(0), 1);
  return {stack.From(start).begin(), stack.From(start).end()};
}

}  // namespace halvo::hvmalloc

using halvo::hvmalloc::MemoryProfiler;

void RegisterAllocation(const void* address, std::uint32_t size) {
  MemoryProfiler::Instance().OnRecordAlloc(address, size, MemTag_UnTagged, MemAllocType_C);
  asm volatile("");  // A recorded stack leaves out this frame; a tail call would have it leave out the client's.
}

void UnRegisterAllocation(const void* address) { MemoryProfiler::Instance().OnRecordFree(address, MemAllocType_C); }
