/*
 * Replaces the global operator new to add up the bytes requested on each thread; a measurement is
 * the counter's growth over the work, so frees subtract nothing and other threads' requests do not
 * count.
 */
#include "allocations.h"

#include <cstdlib>
#include <new>

namespace {

thread_local std::size_t allocated = 0;

}  // namespace

// The other forms of new and delete lead to these.
void* operator new(std::size_t size) {
  allocated += size;
  void* memory = std::malloc(size);
  if (!memory) throw std::bad_alloc();
  return memory;
}

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

std::size_t halvo::image::BytesAllocatedBy(const benchkit::Work& work) {
  const std::size_t before = allocated;
  work();
  return allocated - before;
}
