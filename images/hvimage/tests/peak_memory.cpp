// Under a sanitizer, its allocator reports each allocation and release; otherwise this program puts its own malloc
// family before the C library's, which does the work.
#include "peak_memory.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define HALVO_SANITIZED_HEAP 1
// The sanitizers' allocator interface, which g++ ships no header of.
extern "C" {
// The free hook runs while the block is still allocated, so its size can be asked for there.
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                              void (*free_hook)(const volatile void*));
std::size_t __sanitizer_get_allocated_size(const volatile void* memory);
}
#endif

namespace {

// Signed, because blocks allocated before counting began are subtracted when they are released;
// only differences of this count have a meaning.
std::atomic<std::int64_t> in_use{0};
std::atomic<std::int64_t> peak{0};

void Count(std::int64_t bytes) {
  const std::int64_t now = in_use.fetch_add(bytes, std::memory_order_relaxed) + bytes;
  std::int64_t seen = peak.load(std::memory_order_relaxed);
  // A failed exchange reloads `seen`, so the loop ends once the stored peak is at least `now`,
  // whichever thread raised it.
  while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
  }
}

}  // namespace

#ifdef HALVO_SANITIZED_HEAP

namespace {

void OnMalloc(const volatile void* memory, std::size_t size) {
  if (memory) Count(static_cast<std::int64_t>(size));
}

void OnFree(const volatile void* memory) {
  if (memory) Count(-static_cast<std::int64_t>(__sanitizer_get_allocated_size(memory)));
}

const int installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);

}  // namespace

#else

extern "C" {

// The C library's own entry points; calling malloc from the replacement below would only call the
// replacement again.
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* memory, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* memory);

namespace {

// Counts the usable size, not the requested one, because free can ask for nothing else and both
// must cancel out.
void* Counted(void* memory) {
  if (memory) Count(static_cast<std::int64_t>(malloc_usable_size(memory)));
  return memory;
}

}  // namespace

void* malloc(std::size_t size) { return Counted(__libc_malloc(size)); }
void* calloc(std::size_t count, std::size_t size) { return Counted(__libc_calloc(count, size)); }
void* memalign(std::size_t alignment, std::size_t size) { return Counted(__libc_memalign(alignment, size)); }
void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }
void* valloc(std::size_t size) { return memalign(4096, size); }

int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  // A power of two not below the pointer size is also a multiple of it. For 24, 24 & 23 is 16, so
  // it is refused.
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* memory = memalign(alignment, size);
  if (!memory && size != 0) return ENOMEM;
  *out = memory;
  return 0;
}

void free(void* memory) {
  if (!memory) return;
  // Must come before the release, after which the block's size may no longer be read.
  Count(-static_cast<std::int64_t>(malloc_usable_size(memory)));
  __libc_free(memory);
}

void* realloc(void* memory, std::size_t size) {
  // Read first, since the old block may be gone after the call. Growing from 100 to 160 usable
  // bytes then counts 60.
  const std::size_t before = memory ? malloc_usable_size(memory) : 0;
  void* moved = __libc_realloc(memory, size);
  if (moved) {
    Count(static_cast<std::int64_t>(malloc_usable_size(moved)) - static_cast<std::int64_t>(before));
  } else if (size == 0) {
    // Size 0 releases the block and gives null; for any other size null means failure, and the old
    // block stays counted.
    Count(-static_cast<std::int64_t>(before));
  }
  return moved;
}

}  // extern "C"

#endif

namespace halvo::image::fixtures {

std::uint64_t PeakHeapBytes(const std::function<void()>& work) {
  const std::int64_t before = in_use.load(std::memory_order_relaxed);
  // Restarts the shared peak at the current use, so the result cannot be negative. A nested call
  // would reset it for the outer one.
  peak.store(before, std::memory_order_relaxed);
  work();
  return static_cast<std::uint64_t>(peak.load(std::memory_order_relaxed) - before);
}

}  // namespace halvo::image::fixtures
