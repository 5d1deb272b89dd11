#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "hvmalloc/export.h"

namespace halvo::hvmalloc {

/// Allocation counters and back ends. Thread-safe.
///
/// It routes and counts nothing by itself: clients pick a back end and move the counters, and the profiler moves the
/// allocated size. Counters wrap on underflow. The end of the process-wide instance, at exit, ends the profiler.
class HVMALLOC_API MemoryManager {
 public:
  static constexpr std::uint64_t kMaxAllocators = 16;
  static constexpr std::uint64_t kMaxCustomAllocators = 512;

  static MemoryManager& Instance();

  /// Has the process-wide profiler start afresh, every time.
  static void StaticInitialize();
  /// Ends the process-wide profiler.
  static void StaticDestory();

  MemoryManager() = default;
  MemoryManager(const MemoryManager& other) { *this = other; }
  MemoryManager& operator=(const MemoryManager& other);
  ~MemoryManager();

  /// Nothing sets either flag, and no back end needs to know of threads.
  bool IsInitialized() const { return is_initialized_; }
  bool IsActive() const { return is_active_; }
  void ThreadInitialize() {}
  void ThreadCleanup() {}

  void IncreaseAllocSize(std::uint64_t bytes) { alloc_size_ += bytes; }
  void DecreaseAllocSize(std::uint64_t bytes) { alloc_size_ -= bytes; }
  void IncreaseManagerAllocSize(std::uint64_t bytes) { manager_alloc_size_ += bytes; }
  void DecreaseManagerAllocSize(std::uint64_t bytes) { manager_alloc_size_ -= bytes; }
  void IncreaseGfxAllocSize(std::uint64_t bytes) { gfx_alloc_size_ += bytes; }
  void DecreaseGfxAllocSize(std::uint64_t bytes) { gfx_alloc_size_ -= bytes; }
  void IncreaseAllocNum() { ++num_alloc_; }
  void DecreaseAllocNum() { --num_alloc_; }
  void IncreaseReallocNum() { ++num_realloc_; }
  void DecreaseReallocNum() { --num_realloc_; }
  void IncreaseFreeNum() { ++num_free_; }
  void DecreaseFreeNum() { --num_free_; }

  std::uint64_t GetAllocSize() const { return alloc_size_; }
  std::uint64_t GetManagerAllocSize() const { return manager_alloc_size_; }
  std::uint64_t GetNumAlloc() const { return num_alloc_; }
  std::uint64_t GetNumRealloc() const { return num_realloc_; }
  std::uint64_t GetNumFree() const { return num_free_; }

  /// Each reads its counters one after another, so it is no snapshot.
  std::uint64_t GetTotalAllocatedMemory() const { return alloc_size_ + manager_alloc_size_; }
  std::uint64_t GetTotalReservedMemory() const { return alloc_size_ + manager_alloc_size_; }
  std::uint64_t GetTotalUnusedReservedMemory() const { return GetTotalReservedMemory() - GetTotalAllocatedMemory(); }
  std::uint64_t GetTotalProfilerMemory() const { return manager_alloc_size_; }
  std::uint64_t GetTotalAllocationCount() const { return num_alloc_; }

  /// The process heap. These throw `std::bad_alloc` and never give null. A block goes back through the `Free` of the
  /// back end that gave it.
  static void* LowLevelAllocate(std::size_t size);
  /// `count` elements, at least one, of zeroed bytes.
  static void* LowLevelCAllocate(std::size_t count, std::size_t size);
  static void* LowLevelReallocate(void* block, std::size_t size);
  static void LowLevelFree(void* block);

  /// oneTBB's scalable allocator. These give null when memory runs out.
  static void* ScalableMalloc(std::size_t size);
  static void* ScalableRealloc(void* block, std::size_t size);
  static void ScalableFree(void* block);

 private:
  bool is_initialized_ = false;
  bool is_active_ = false;
  bool owns_profiler_ = false;
  std::atomic<std::uint64_t> alloc_size_ = 0;
  std::atomic<std::uint64_t> num_alloc_ = 0;
  std::atomic<std::uint64_t> num_realloc_ = 0;
  std::atomic<std::uint64_t> num_free_ = 0;
  std::atomic<std::uint64_t> manager_alloc_size_ = 0;
  std::atomic<std::uint64_t> gfx_alloc_size_ = 0;

  struct ProcessWide {};
  explicit MemoryManager(ProcessWide) : owns_profiler_(true) {}
};

}  // namespace halvo::hvmalloc

extern "C" {

/// The C run time's allocator. Nothing is counted or recorded. Null when memory runs out.
HVMALLOC_API void* HALV_MALLOC_C(std::size_t size);
HVMALLOC_API void* HALV_REALLOC_C(void* block, std::size_t size);
HVMALLOC_API void HALV_FREE_C(void* block);
HVMALLOC_API void HALV_FREE_C_(void* block);
}
