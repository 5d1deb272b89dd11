/*
 * Keeps the live allocations and each thread's sums by tag. Recording charges the bytes to the
 * calling thread's active tag and stores a record that points back to that thread, so a free on
 * another thread can undo the charge. Aggregation merges the threads' sums into rows under
 * `mutex_`, and takes each thread's mutex inside it; nothing here takes the two in the opposite
 * order.
 */
#include "memory_tracker.h"

#include "hvmalloc/memory_manager.h"
#include "tag_table.h"
#include "this_thread.h"

namespace halvo::hvmalloc {
namespace {

constexpr int kMergesBetweenPrunes = 512;

// Numbers the trackers. An address would not tell them apart, as a new tracker may lie where a
// destroyed one was.
constinit std::atomic<std::uint64_t> last_serial = 0;

TagHash TopOf(const ThreadAllocationInfo& thread) {
  return thread.tag_stack.empty() ? UntaggedHash() : thread.tag_stack.back();
}

/// Each push with a detail is a new tag, so without this the tables would grow for ever.
void PruneThread(ThreadAllocationInfo& thread) {
  // Runs before the sums are pruned, and drops the details of tags that hold no bytes.
  std::erase_if(thread.details, [&](const auto& detail) {
    const auto sum = thread.tag_sums.find(detail.first);
    return sum == thread.tag_sums.end() || sum->second == 0;
  });
  absl::erase_if(thread.tag_sums, [](const auto& sum) { return sum.second <= 0; });
}

TagSummary NewSummary(TagHash tag, const ThreadAllocationInfo& thread) {
  TagSummary summary;
  const std::string key = TagKey(tag);
  // "Mesh##T" gives "Mesh". A key that begins with '#' is kept whole, as its name would otherwise
  // be empty.
  summary.name = key.starts_with('#') ? key : key.substr(0, key.find('#'));
  const int index = FindMemTagByName(summary.name.c_str());
  // A name that is no `MemTag` forms a group of its own.
  summary.group = index < 0 ? summary.name : GetMemTagName(GetMemTagGroup(static_cast<MemTag>(index)));
  if (const auto detail = thread.details.find(tag); detail != thread.details.end()) {
    summary.has_detail = true;
    summary.detail = detail->second;
  }
  return summary;
}

}  // namespace

MemoryTracker::MemoryTracker() : serial_(++last_serial) {}

// Takes the mutex only on a thread's first call to this tracker. The cached pointer, like those in
// the records, requires that entries of `threads_` neither move nor go while the tracker lives.
ThreadAllocationInfo& MemoryTracker::GetThreadData() {
  if (this_thread.tracker_serial != serial_) {
    const std::lock_guard lock(mutex_);
    this_thread.data = &threads_[this_thread.Id()];
    this_thread.tracker_serial = serial_;
  }
  return *this_thread.data;
}

TagHash MemoryTracker::ActiveTag() { return TopOf(GetThreadData()); }

void MemoryTracker::PushTag(TagHash tag, const std::string* detail) {
  ThreadAllocationInfo& thread = GetThreadData();
  // Needs no lock, as only the owning thread touches its stack. The details are also read by
  // whichever thread aggregates.
  thread.tag_stack.push_back(tag);
  if (!detail) return;
  const std::lock_guard lock(thread.mutex);
  thread.details[tag] = *detail;
}

void MemoryTracker::PopTag() {
  std::vector<TagHash>& stack = GetThreadData().tag_stack;
  if (!stack.empty()) stack.pop_back();
}

void MemoryTracker::RecordAllocation(const void* address, std::uint32_t size, MemAllocType type) {
  ThreadAllocationInfo& thread = GetThreadData();
  const AllocationRecord record = {TopOf(thread), size, &thread};
  // Charged before the record can be found, so a free cannot take the bytes off before they have
  // been added.
  Charge(record, type, size);
  allocations_.Assign(address, record);
}

void MemoryTracker::DropAllocation(const void* address, MemAllocType type) {
  // `Remove` hands a record out once, so a repeated free takes nothing off. The size is widened
  // before the minus sign, since in 32 unsigned bits -16 would be 4294967280.
  if (const auto record = allocations_.Remove(address)) Charge(*record, type, -std::int64_t{record->size});
  stacks_.DropStack(address);
}

void MemoryTracker::Charge(const AllocationRecord& record, MemAllocType type, std::int64_t bytes) {
  ThreadAllocationInfo& thread = *record.thread;
  {
    const std::lock_guard lock(thread.mutex);
    thread.tag_sums[record.tag] += bytes;
    // A negative type becomes a huge index and is left out here too, though its bytes still count
    // for the tag.
    if (static_cast<std::size_t>(type) < thread.type_sums.size()) thread.type_sums[type] += bytes;
  }
  MemoryManager::Instance().IncreaseAllocSize(bytes);
}

std::uint32_t MemoryTracker::GetRecordSize(const void* address) {
  const auto record = allocations_.Find(address);
  // 0 stands for an unknown address as well as for an empty block.
  return record ? record->size : 0;
}

std::string MemoryTracker::GetRecordTagName(const void* address) {
  const ReentryGuard guard;
  const auto record = allocations_.Find(address);
  return TagKey(record ? record->tag : UntaggedHash());
}

// `visit` runs with `mutex_` held, so it must not aggregate again.
void MemoryTracker::AggregateTags(const std::function<void(TagHash, const TagSummary&)>& visit) {
  const std::lock_guard lock(mutex_);
  // A row stays for one more round after its last byte has gone: callers may still hold its names.
  std::erase_if(summaries_, [](const auto& row) { return row.second.sum == 0; });
  for (auto& [tag, summary] : summaries_) summary.sum = 0;
  for (auto& [id, thread] : threads_) MergeThread(thread);

  for (const auto& [tag, summary] : summaries_) {
    if (visit && summary.sum > 0) visit(tag, summary);
  }
}

void MemoryTracker::MergeThread(ThreadAllocationInfo& thread) {
  const std::lock_guard lock(thread.mutex);
  // On every 512th merge of this thread's sums the table is pruned first.
  if (++thread.merge_count == kMergesBetweenPrunes) {
    PruneThread(thread);
    thread.merge_count = 0;
  }
  for (const auto& [tag, sum] : thread.tag_sums) {
    if (sum == 0) continue;
    auto row = summaries_.find(tag);
    if (row == summaries_.end()) row = summaries_.emplace(tag, NewSummary(tag, thread)).first;
    row->second.sum += sum;
  }
}

}  // namespace halvo::hvmalloc
