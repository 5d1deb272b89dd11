// Every thread needs a stack of its own for signals, or a stack overflow kills it without a report. The kernel knows
// no default for new threads, and the C library has no hook for their start, so the library takes the place of
// pthread_create: a program that links it directly (before the C library, as the linker orders them) sends every
// thread it starts, and those that its libraries and interpreters start, through `StartWithHandlerStack`.

#include "posix/handler_stack.h"

#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>
#include <new>

#include "faultbay/export.h"

namespace halvo::crash {
namespace {

// What runs before the thread sanitizer has set a new thread up must not be watched by it. Both compilers take this
// spelling; each takes only its own of the standard attribute's.
#define HALVO_UNWATCHED_BY_THREAD_SANITIZER __attribute__((no_sanitize("thread")))

constexpr std::size_t kHandlerStackSize = 512 << 10;
constexpr std::size_t kGuardSize = 64 << 10;
constexpr std::size_t kMappingSize = kGuardSize + kHandlerStackSize;

bool HasHandlerStack() {
  stack_t stack = {};
  return sigaltstack(nullptr, &stack) == 0 && !(stack.ss_flags & SS_DISABLE) && stack.ss_size >= kHandlerStackSize;
}

/// A handler stack with a guard below it, which a step that overflows runs into; the next handler starts from the
/// top again. Null when there is no memory.
std::byte* MapHandlerStack() {
  void* mapping = mmap(nullptr, kMappingSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (mapping == MAP_FAILED) return nullptr;
  std::byte* const base = static_cast<std::byte*>(mapping);
  if (mprotect(base + kGuardSize, kHandlerStackSize, PROT_READ | PROT_WRITE) != 0) {
    munmap(mapping, kMappingSize);
    return nullptr;
  }
  return base;
}

HALVO_UNWATCHED_BY_THREAD_SANITIZER stack_t StackIn(std::byte* mapping) {
  return {.ss_sp = mapping + kGuardSize, .ss_flags = 0, .ss_size = kHandlerStackSize};
}

/// What a new thread runs first. It lies at the bottom of the thread's handler stack, which is free until the
/// thread has read it: so the thread starts without touching the heap, which a sanitizer has not yet set up for it.
struct Start {
  void* (*routine)(void*);
  void* argument;
};

/// The calling thread's handler stack, from its start to its end.
///
/// It runs before a thread sanitizer has set the thread up, and after it has taken the thread down: so it is not
/// instrumented, and it makes its system calls directly.
class HandlerStack {
 public:
  HALVO_UNWATCHED_BY_THREAD_SANITIZER explicit HandlerStack(std::byte* mapping) : mapping_(mapping) {
    const stack_t stack = StackIn(mapping_);
    syscall(SYS_sigaltstack, &stack, nullptr);
  }
  HandlerStack(const HandlerStack&) = delete;
  HandlerStack& operator=(const HandlerStack&) = delete;

  /// A late signal then uses the thread's own stack. Whoever replaced the stack meanwhile takes it down.
  HALVO_UNWATCHED_BY_THREAD_SANITIZER ~HandlerStack() {
    stack_t current = {};
    if (syscall(SYS_sigaltstack, nullptr, &current) == 0 && current.ss_sp == StackIn(mapping_).ss_sp &&
        !(current.ss_flags & SS_DISABLE)) {
      const stack_t none = {.ss_sp = nullptr, .ss_flags = SS_DISABLE, .ss_size = 0};
      syscall(SYS_sigaltstack, &none, nullptr);
    }
    syscall(SYS_munmap, mapping_, kMappingSize);
  }

 private:
  std::byte* mapping_;
};

/// Also when the thread ends through pthread_exit or cancellation, which unwind this frame.
HALVO_UNWATCHED_BY_THREAD_SANITIZER void* StartWithHandlerStack(void* mapping) {
  const Start start = *reinterpret_cast<Start*>(static_cast<std::byte*>(mapping) + kGuardSize);
  const HandlerStack stack(static_cast<std::byte*>(mapping));
  return start.routine(start.argument);
}

using ThreadCreation = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

}  // namespace

void GiveThreadAHandlerStack() {
  if (HasHandlerStack()) return;
  // The main thread keeps it until the process ends.
  if (std::byte* const mapping = MapHandlerStack()) {
    const stack_t stack = StackIn(mapping);
    sigaltstack(&stack, nullptr);
  }
}

}  // namespace halvo::crash

extern "C" FAULTBAY_API int pthread_create(pthread_t* __restrict thread, const pthread_attr_t* __restrict attributes,
                                           void* (*routine)(void*), void* __restrict argument) noexcept {
  using namespace halvo::crash;
  static const auto create = reinterpret_cast<ThreadCreation>(dlsym(RTLD_NEXT, "pthread_create"));
  std::byte* const mapping = MapHandlerStack();
  if (!mapping) return create(thread, attributes, routine, argument);
  new (mapping + kGuardSize) Start{routine, argument};
  const int result = create(thread, attributes, StartWithHandlerStack, mapping);
  if (result != 0) munmap(mapping, kMappingSize);
  return result;
}
