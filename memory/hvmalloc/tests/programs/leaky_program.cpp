// Reports every `new` and `delete` to the profiler, leaks from known functions, writes the difference to a snapshot
// taken before them, and exits with a thread still busy.

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "hvmalloc/memory_manager.h"
#include "hvmalloc/memory_profiler.h"

using namespace halvo::hvmalloc;

[[gnu::noinline]] void* operator new(std::size_t size) {
  void* block = MemoryManager::LowLevelAllocate(size);
  MemoryProfiler::Instance().OnRecordAlloc(block, size, MemTag_UnTagged, MemAllocType_LowLevel);
  return block;
}

[[gnu::noinline]] void operator delete(void* block) noexcept {
  // The record must go first. Once the block is free, another thread may get the same address, and
  // this call would remove that thread's record.
  MemoryProfiler::Instance().OnRecordFree(block, MemAllocType_LowLevel);
  MemoryManager::LowLevelFree(block);
}

[[gnu::noinline]] void operator delete(void* block, std::size_t) noexcept { operator delete(block); }

// Writes to volatile slots cannot be optimised away, so the blocks stay reachable.
static void* volatile kept[8];
static int kept_count = 0;

// The compiler may leave out the allocation of a `new` expression, but not a direct call of the
// operator.
[[gnu::noinline]] static void LeakSmall() { kept[kept_count++] = operator new(100); }
[[gnu::noinline]] void LeakLarge() { kept[kept_count++] = operator new(6000); }
[[gnu::noinline]] static void LeakTiny() { kept[kept_count++] = operator new(16); }

static void UseEveryReport(MemoryProfiler& profiler) {
  // Strings of this length need the heap, so the profiler's work runs into the operators above.
  profiler.PushTag("a name that is too long for a short string", "and a detail that is too long as well", true);
  std::vector<MemoryProfiler::RootAllocationInfo> tags(1);
  profiler.GetTagGroupInfo(tags);
  profiler.PopTag();
  profiler.SnapShot("a-snapshot-with-a-long-name.txt");
  profiler.Diff(5, "");
  MemoryProfiler::GetCurrStackTrace(0);
}

static void UnwindInBothWays() {
  try {
    throw std::runtime_error("caught");
  } catch (const std::exception& exception) {
    std::puts(exception.what());
  }
  std::thread([] {
    // 100 characters do not fit inside the string object, so its destructor calls the reporting
    // `delete` while pthread_exit unwinds the thread.
    const std::string freed_while_unwinding(100, 'x');
    pthread_exit(nullptr);
  }).join();
}

int main() {
  // Starts before the profiler is initialised and never stops, so the operators also run during
  // set-up, reports and exit.
  std::thread([] {
    for (;;) delete new volatile char;
  }).detach();

  MemoryManager::StaticInitialize();
  MemoryProfiler::Instance().SetRecordMode(RecordMode_Stacks);
  UseEveryReport(MemoryProfiler::Instance());
  UnwindInBothWays();

  // Sets the baseline: only the leaks below can enter the difference.
  MemoryProfiler::Instance().SnapShot("");
  for (int i = 0; i < 3; ++i) LeakSmall();
  LeakLarge();
  LeakTiny();
  MemoryProfiler::Instance().Diff(1, "memory_diff.log");
}
