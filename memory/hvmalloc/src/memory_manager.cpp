/*
 * Implements the process-wide instance, the copying of counters and the calls to the C run time
 * and oneTBB, none of which touches a counter. The `LowLevel` allocating functions raise a size of
 * 0 to 1 and turn null into an exception, while the other functions pass request and result
 * through unchanged.
 */
#include "hvmalloc/memory_manager.h"

#include <tbb/scalable_allocator.h>

#include <algorithm>
#include <cstdlib>
#include <new>

#include "bytes/checked.h"
#include "hvmalloc/memory_profiler.h"

namespace halvo::hvmalloc {
namespace {

void* OrThrow(void* block) {
  if (!block) throw std::bad_alloc();
  return block;
}

/// For a size of 0 the C run time may give null, and `realloc` frees the block.
std::size_t AtLeastOne(std::size_t size) { return std::max<std::size_t>(size, 1); }

}  // namespace

MemoryManager& MemoryManager::Instance() {
  static MemoryManager manager{ProcessWide()};
  return manager;
}

void MemoryManager::StaticInitialize() {
  if (!Instance().IsInitialized()) MemoryProfiler::Instance().StaticInitialize();
}

void MemoryManager::StaticDestory() { MemoryProfiler::StaticDestroy(); }

// Leaves out `owns_profiler_`, so the end of a copy does not end the profiler. Counters are loaded
// one by one and may disagree while other threads count.
MemoryManager& MemoryManager::operator=(const MemoryManager& other) {
  is_initialized_ = other.is_initialized_;
  is_active_ = other.is_active_;
  alloc_size_ = other.alloc_size_.load();
  num_alloc_ = other.num_alloc_.load();
  num_realloc_ = other.num_realloc_.load();
  num_free_ = other.num_free_.load();
  manager_alloc_size_ = other.manager_alloc_size_.load();
  gfx_alloc_size_ = other.gfx_alloc_size_.load();
  return *this;
}

MemoryManager::~MemoryManager() {
  if (owns_profiler_) MemoryProfiler::StaticDestroy();
}

void* MemoryManager::LowLevelAllocate(std::size_t size) { return OrThrow(std::malloc(AtLeastOne(size))); }

void* MemoryManager::LowLevelCAllocate(std::size_t count, std::size_t size) {
  // Without a product, null reaches `OrThrow`, which throws. A count of 0 with a size of 24 gives
  // 24 zeroed bytes.
  const auto total = bytes::Product<std::size_t>(AtLeastOne(count), size);
  return OrThrow(total ? std::calloc(1, AtLeastOne(*total)) : nullptr);
}

void* MemoryManager::LowLevelReallocate(void* block, std::size_t size) {
  // When this throws, the old block is untouched and still the caller's.
  return OrThrow(std::realloc(block, AtLeastOne(size)));
}

void MemoryManager::LowLevelFree(void* block) { std::free(block); }

void* MemoryManager::ScalableMalloc(std::size_t size) { return scalable_malloc(size); }
void* MemoryManager::ScalableRealloc(void* block, std::size_t size) { return scalable_realloc(block, size); }
void MemoryManager::ScalableFree(void* block) { scalable_free(block); }

}  // namespace halvo::hvmalloc

// A size of 0 is passed on as it is, so null need not mean that memory ran out.
void* HALV_MALLOC_C(std::size_t size) { return std::malloc(size); }
void* HALV_REALLOC_C(void* block, std::size_t size) { return std::realloc(block, size); }
void HALV_FREE_C(void* block) { std::free(block); }
void HALV_FREE_C_(void* block) { std::free(block); }
