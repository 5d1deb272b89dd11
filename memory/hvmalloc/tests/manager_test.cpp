/*
 * Checks the manager's counters, its zeroed allocation and its three sets of allocation functions.
 * The first test changes process-wide state, so it takes its counts back and ends with recording
 * off.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "hvmalloc/memory_manager.h"
#include "hvmalloc/memory_profiler.h"

namespace halvo::hvmalloc {
namespace {

TEST(MemoryManager, ACopyHasTheCountersButNotTheProfiler) {
  MemoryManager& manager = MemoryManager::Instance();
  // The process-wide counters hold what earlier tests left, so the copy is compared with them as they stand.
  const std::uint64_t size = manager.GetTotalAllocatedMemory(), count = manager.GetTotalAllocationCount();
  manager.IncreaseAllocSize(100);
  manager.IncreaseManagerAllocSize(20);
  manager.DecreaseAllocNum();
  MemoryProfiler::Instance().SetRecordMode(RecordMode_Tags);
  {
    // The copy is destroyed at the end of this block, which must not switch off the profiler; the
    // mode is checked after that.
    const MemoryManager copy = manager;
    // The two size counters are read as one total: 100 + 20 = 120.
    EXPECT_EQ(copy.GetTotalAllocatedMemory(), size + 120u);
    EXPECT_EQ(copy.GetTotalAllocationCount(), count - 1);
  }
  manager.DecreaseAllocSize(100);
  manager.DecreaseManagerAllocSize(20);
  manager.IncreaseAllocNum();
  EXPECT_EQ(MemoryProfiler::Instance().GetRecordMode(), RecordMode_Tags);
  MemoryManager::StaticDestory();
  EXPECT_EQ(MemoryProfiler::Instance().GetRecordMode(), RecordMode_Off);
}

TEST(MemoryManager, CAllocateGivesEveryElementZeroed) {
  // A count of 0 still gives a block, with room for one element of 64 bytes.
  for (const auto& [count, expected] : {std::pair(10, 640), std::pair(0, 64)}) {
    // Fills a block of the same size and frees it, so that memory handed out again is not zero by
    // chance.
    MemoryManager::LowLevelFree(std::memset(MemoryManager::LowLevelAllocate(expected), 0xFF, expected));
    void* block = MemoryManager::LowLevelCAllocate(count, 64);
    EXPECT_EQ(std::string(static_cast<char*>(block), expected), std::string(expected, '\0'));
    MemoryManager::LowLevelFree(block);
  }
  // Twice this count is 2^64 + 2, which wraps to 2 where size_t has 64 bits. Without an overflow
  // check the call would succeed with a tiny block.
  EXPECT_THROW(MemoryManager::LowLevelCAllocate(SIZE_MAX / 2 + 2, 2), std::bad_alloc);
}

TEST(MemoryManager, EachBackEndKeepsTheContentsOfAGrowingBlock) {
  const struct {
    void* (*allocate)(std::size_t);
    void* (*reallocate)(void*, std::size_t);
    void (*free)(void*);
  } kBackEnds[] = {
      {MemoryManager::LowLevelAllocate, MemoryManager::LowLevelReallocate, MemoryManager::LowLevelFree},
      {MemoryManager::ScalableMalloc, MemoryManager::ScalableRealloc, MemoryManager::ScalableFree},
      {HALV_MALLOC_C, HALV_REALLOC_C, HALV_FREE_C_},
  };
  for (const auto& back_end : kBackEnds) {
    void* block = back_end.reallocate(std::memcpy(back_end.allocate(5), "text", 5), 1 << 20);
    EXPECT_STREQ(static_cast<char*>(block), "text");
    back_end.free(block);
    // Each back end has to accept null.
    back_end.free(nullptr);
  }
}

}  // namespace
}  // namespace halvo::hvmalloc
