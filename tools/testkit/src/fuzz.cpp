#include "testkit/fuzz.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "testkit/files.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HALVO_MEASURED_HEAP 1
#endif
#endif
#if !defined(HALVO_MEASURED_HEAP) && defined(__SANITIZE_ADDRESS__)
#define HALVO_MEASURED_HEAP 1
#endif

#ifdef HALVO_MEASURED_HEAP
// The sanitizers' allocator interface, which g++ ships no header of.
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                              void (*free_hook)(const volatile void*));
std::size_t __sanitizer_get_allocated_size(const volatile void* memory);
}
#endif

namespace halvo::testkit {
namespace {

std::atomic<std::int64_t> in_use{0};
std::atomic<std::int64_t> peak{0};

[[maybe_unused]] void Count(std::int64_t bytes) {
  const std::int64_t now = in_use.fetch_add(bytes, std::memory_order_relaxed) + bytes;
  std::int64_t seen = peak.load(std::memory_order_relaxed);
  while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
  }
}

#ifdef HALVO_MEASURED_HEAP
void OnMalloc(const volatile void* memory, std::size_t size) {
  if (memory) Count(static_cast<std::int64_t>(size));
}

void OnFree(const volatile void* memory) {
  if (memory) Count(-static_cast<std::int64_t>(__sanitizer_get_allocated_size(memory)));
}
#endif

/// Installs the hooks on first use, so that a program that never measures pays nothing. What was allocated before
/// then and is freed during a measurement only lowers the count, which the peak, taken from the count at the start,
/// does not mind.
bool Measuring() {
#ifdef HALVO_MEASURED_HEAP
  static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
  return installed;
#else
  return false;
#endif
}

}  // namespace

std::string FuzzInputFile(std::string_view name, std::string_view input) {
  static const TempDir dir;
  return dir.Write(name, input);
}

bool HeapIsMeasured() { return Measuring(); }

std::uint64_t PeakHeapBytes(const std::function<void()>& work) {
  if (!Measuring()) {
    work();
    return 0;
  }
  const std::int64_t before = in_use.load(std::memory_order_relaxed);
  peak.store(before, std::memory_order_relaxed);
  work();
  return static_cast<std::uint64_t>(std::max<std::int64_t>(peak.load(std::memory_order_relaxed) - before, 0));
}

void CheckPeakHeap(std::uint64_t bound, std::string_view what, const std::function<void()>& work) {
  const std::uint64_t held = PeakHeapBytes(work);
  if (held <= bound) return;
  std::fprintf(stderr, "%.*s held %llu bytes of heap at once, past its bound of %llu\n", static_cast<int>(what.size()),
               what.data(), static_cast<unsigned long long>(held), static_cast<unsigned long long>(bound));
  std::abort();
}

}  // namespace halvo::testkit
