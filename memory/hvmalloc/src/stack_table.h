#pragma once

#include <atomic>
#include <vector>

#include "address_map.h"
#include "call_stack.h"
#include "leak_report.h"

namespace halvo::hvmalloc {

/// The call stack of each live allocation. Thread-safe.
class StackTable {
 public:
  /// `return_address` leads into the function that reported the allocation; the stack begins with its caller.
  void RecordStack(const void* address, std::uint32_t size, const void* return_address);
  void DropStack(const void* address);

  /// From now on new records count as added, and the present ones do not.
  void MarkBaseline();

  std::vector<LeakGroup> CollectAll() { return Collect(false); }
  /// From now on new records no longer count as added.
  std::vector<LeakGroup> CollectAdded();

 private:
  struct StackRecord {
    CallStack stack;
    std::uint32_t size;
    bool is_added;
  };

  std::vector<LeakGroup> Collect(bool only_added);

  AddressMap<StackRecord> records_;
  std::atomic<bool> marks_added_ = false;
  std::atomic<bool> is_in_use_ = false;  ///< Spares every free the lock in a run that records no stacks.
};

}  // namespace halvo::hvmalloc
