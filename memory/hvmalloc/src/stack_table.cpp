/*
 * Keeps one call stack per live block and turns the records into leak groups. Collecting sums size
 * and count per distinct stack first, then merges the stacks that read the same as text.
 * MarkBaseline and CollectAdded switch the flag that new records copy, which decides what a
 * difference holds.
 */
#include "stack_table.h"

#include <map>

namespace halvo::hvmalloc {
namespace {

constexpr std::uint32_t kLargestWithoutStack = 16;
constexpr std::size_t kRecordedFrames = 18;

struct Totals {
  std::int64_t size = 0, count = 0;
};

}  // namespace

void StackTable::RecordStack(const void* address, std::uint32_t size, const void* return_address) {
  if (size <= kLargestWithoutStack) return;
  const CallStack stack = GetCallStackHelper().CaptureFrom(return_address, 1, kRecordedFrames);
  // Set before the record goes in, so a later DropStack of this address cannot skip it. Reading
  // first spares the shared flag a write on each allocation.
  if (!is_in_use_) is_in_use_ = true;
  records_.Assign(address, {stack, size, marks_added_});
}

void StackTable::DropStack(const void* address) {
  if (is_in_use_) records_.Remove(address);
}

void StackTable::MarkBaseline() {
  records_.ForEach([](StackRecord& record) { record.is_added = false; });
  marks_added_ = true;
}

std::vector<LeakGroup> StackTable::CollectAdded() {
  // Marks already given stay, so a second call returns the survivors among the same records.
  marks_added_ = false;
  return Collect(true);
}

std::vector<LeakGroup> StackTable::Collect(bool only_added) {
  // First by addresses, so that no allocating thread waits while names are looked up.
  std::map<std::vector<std::uint64_t>, Totals> by_frames;
  records_.ForEach([&](const StackRecord& record) {
    if (only_added && !record.is_added) return;
    const std::span frames = record.stack.From(0);
    Totals& totals = by_frames[{frames.begin(), frames.end()}];
    totals = {totals.size + record.size, totals.count + 1};
  });

  // Calls from different lines of the same functions read the same.
  std::map<std::string, Totals> by_text;
  for (const auto& [frames, part] : by_frames) {
    Totals& totals = by_text[GetCallStackHelper().FramesToText(frames)];
    totals = {totals.size + part.size, totals.count + part.count};
  }

  std::vector<LeakGroup> groups;
  for (const auto& [text, totals] : by_text) groups.push_back({text, totals.size, totals.count});
  return groups;
}

}  // namespace halvo::hvmalloc
