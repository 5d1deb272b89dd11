// Every thread needs a stack of its own for signals, or a stack overflow kills it without a report. The kernel knows
// no default for new threads, and the C library has no hook for their start, so the library takes the place of
// pthread_create: a program that links it directly (before the C library, as the linker orders them) sends every
// thread it starts, and those that its libraries and interpreters start, through `StartWithHandlerStack`.

#include "posix/handler_stack.h"

#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>

#include <cstddef>
#include <new>

#include "faultbay/export.h"

namespace halvo::crash {
namespace {

constexpr std::size_t kHandlerStackSize = 512 << 10;
constexpr std::size_t kGuardSize = 64 << 10;

/// The mapping that holds the calling thread's handler stack, with its guard below; null for none.
void* MapHandlerStack() {
  stack_t stack = {};
  if (sigaltstack(nullptr, &stack) == 0 && !(stack.ss_flags & SS_DISABLE) && stack.ss_size >= kHandlerStackSize) {
    return nullptr;
  }
  // A step that overflows it runs into the guard, and the next handler starts from the top again.
  void* guard =
      mmap(nullptr, kGuardSize + kHandlerStackSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (guard == MAP_FAILED) return nullptr;
  stack = {.ss_sp = static_cast<std::byte*>(guard) + kGuardSize, .ss_flags = 0, .ss_size = kHandlerStackSize};
  if (mprotect(stack.ss_sp, stack.ss_size, PROT_READ | PROT_WRITE) != 0 || sigaltstack(&stack, nullptr) != 0) {
    munmap(guard, kGuardSize + kHandlerStackSize);
    return nullptr;
  }
  return guard;
}

/// Takes the stack away from the thread before it is unmapped, so that a late signal uses the thread's own.
class HandlerStack {
 public:
  HandlerStack() : mapping_(MapHandlerStack()) {}
  HandlerStack(const HandlerStack&) = delete;
  HandlerStack& operator=(const HandlerStack&) = delete;
  ~HandlerStack() {
    if (!mapping_) return;
    const stack_t none = {.ss_sp = nullptr, .ss_flags = SS_DISABLE, .ss_size = 0};
    sigaltstack(&none, nullptr);
    munmap(mapping_, kGuardSize + kHandlerStackSize);
  }

 private:
  void* mapping_;
};

struct Start {
  void* (*routine)(void*);
  void* argument;
};

/// Also when the thread ends through pthread_exit or cancellation, which unwind this frame.
void* StartWithHandlerStack(void* start_on_heap) {
  const Start start = *static_cast<Start*>(start_on_heap);
  delete static_cast<Start*>(start_on_heap);
  const HandlerStack stack;
  return start.routine(start.argument);
}

using ThreadCreation = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

}  // namespace

void GiveThreadAHandlerStack() {
  // The main thread keeps it until the process ends.
  MapHandlerStack();
}

}  // namespace halvo::crash

extern "C" FAULTBAY_API int pthread_create(pthread_t* __restrict thread, const pthread_attr_t* __restrict attributes,
                                           void* (*routine)(void*), void* __restrict argument) noexcept {
  using namespace halvo::crash;
  static const auto create = reinterpret_cast<ThreadCreation>(dlsym(RTLD_NEXT, "pthread_create"));
  auto* const start = new (std::nothrow) Start{routine, argument};
  if (!start) return create(thread, attributes, routine, argument);
  const int result = create(thread, attributes, StartWithHandlerStack, start);
  if (result != 0) delete start;
  return result;
}
