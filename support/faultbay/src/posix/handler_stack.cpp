// Every thread needs a stack of its own for signals, or a stack overflow kills it without a report. The kernel knows
// no default for new threads, and the C library has no hook for their start, so the library takes the place of
// pthread_create: a program that links it directly (before the C library, as the linker orders them) sends every
// thread it starts, and those that its libraries and interpreters start, through `StartWithHandlerStack`.
//
// A thread may still run code after its start routine has returned: thread-local destructors, key destructors and
// the C library's own clean-up. So its handler stack is not taken down when the routine returns; the thread holds it
// through a robust mutex, which the kernel gives up only once the thread has ended, and a later thread takes it over.
// Stacks are never unmapped, which also spares every thread's start and end a change of the address space.

#include "posix/handler_stack.h"

#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <mutex>
#include <new>

#include "faultbay/export.h"
#include "posix/unwatched.h"

namespace halvo::crash {
namespace {

constexpr std::size_t kHandlerStackSize = 512 << 10;
constexpr std::size_t kGuardSize = 64 << 10;
constexpr std::size_t kPageSize = 4096;

bool HasHandlerStack() {
  stack_t stack = {};
  return sigaltstack(nullptr, &stack) == 0 && !(stack.ss_flags & SS_DISABLE) && stack.ss_size >= kHandlerStackSize;
}

/// The C library's own mutex calls. A new thread makes them before a thread sanitizer has set it up, so they may not
/// go through the sanitizer's stand-ins; and the sanitizer need not know these mutexes at all.
struct Mutexes {
  using Call = int (*)(pthread_mutex_t*);

  template <class Function>
  static Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
  }

  int (*init)(pthread_mutex_t*, const pthread_mutexattr_t*) =
      Next<int (*)(pthread_mutex_t*, const pthread_mutexattr_t*)>("pthread_mutex_init");
  Call lock = Next<Call>("pthread_mutex_lock");
  Call try_lock = Next<Call>("pthread_mutex_trylock");
  Call unlock = Next<Call>("pthread_mutex_unlock");
  Call make_consistent = Next<Call>("pthread_mutex_consistent");
};

HALVO_UNWATCHED_BY_THREAD_SANITIZER const Mutexes& C() {
  static const Mutexes mutexes;
  return mutexes;
}

/// What a new thread runs first.
struct Start {
  void* (*routine)(void*);
  void* argument;
};

/// A handler stack under a guard, with this record above it. A slot lives as long as the
/// process. The thread that has it holds `life` from its first step on, and never lets go; the kernel marks the mutex
/// as left by a dead owner once the thread has ended, and then the slot is free again.
struct Slot {
  pthread_mutex_t life = {};
  /// For a thread that starts, until it holds `life`. Atomic, through the compiler's own calls, which no sanitizer
  /// sees: the thread that starts stores to it before the sanitizer has set that thread up.
  bool is_claimed = true;
  Start start = {};
  Slot* next = nullptr;

  HALVO_UNWATCHED_BY_THREAD_SANITIZER std::byte* Stack() {
    return reinterpret_cast<std::byte*>(this) - kHandlerStackSize;
  }
};

constexpr std::size_t kSlotRecordSize = (sizeof(Slot) + kPageSize - 1) / kPageSize * kPageSize;
constexpr std::size_t kSlotSize = kGuardSize + kHandlerStackSize + kSlotRecordSize;

/// Newest first; slots are only ever added.
constinit std::atomic<Slot*> slots = nullptr;

/// Slots are cut from reserved room, top down, so that each slot's guard joins the room left below it: every slot
/// costs two mappings, its guard and its stack, and the neighbours of the room stay as they are.
class Room {
 public:
  /// Null when there is no memory.
  std::byte* Cut() {
    const std::lock_guard lock(mutex_);
    if (slots_left_ == 0) {
      void* room = mmap(nullptr, kSlotsARoom * kSlotSize, PROT_NONE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
      if (room == MAP_FAILED) return nullptr;
      bottom_ = static_cast<std::byte*>(room);
      slots_left_ = kSlotsARoom;
    }
    return bottom_ + --slots_left_ * kSlotSize;
  }

 private:
  static constexpr std::size_t kSlotsARoom = 16;

  std::mutex mutex_;
  std::byte* bottom_ = nullptr;
  std::size_t slots_left_ = 0;
};

constinit Room room;

/// Claimed, for the thread about to start. Null when there is no memory.
Slot* NewSlot() {
  std::byte* const place = room.Cut();
  if (!place) return nullptr;
  std::byte* const stack = place + kGuardSize;
  if (mprotect(stack, kHandlerStackSize + kSlotRecordSize, PROT_READ | PROT_WRITE) != 0) return nullptr;
  Slot* const slot = new (stack + kHandlerStackSize) Slot;
  pthread_mutexattr_t robust;
  pthread_mutexattr_init(&robust);
  pthread_mutexattr_setrobust(&robust, PTHREAD_MUTEX_ROBUST);
  C().init(&slot->life, &robust);
  pthread_mutexattr_destroy(&robust);

  slot->next = slots.load();
  while (!slots.compare_exchange_weak(slot->next, slot)) continue;
  return slot;
}

/// Whether the slot is free, and now claimed.
bool Claim(Slot& slot) {
  if (bool is_claimed = false;
      !__atomic_compare_exchange_n(&slot.is_claimed, &is_claimed, true, false, __ATOMIC_ACQ_REL, __ATOMIC_RELAXED)) {
    return false;
  }
  int held = C().try_lock(&slot.life);
  if (held == EOWNERDEAD) held = C().make_consistent(&slot.life);
  if (held == 0) {
    C().unlock(&slot.life);
    return true;
  }
  __atomic_store_n(&slot.is_claimed, false, __ATOMIC_RELEASE);  // Its thread still runs.
  return false;
}

Slot* ClaimSlot() {
  for (Slot* slot = slots.load(); slot; slot = slot->next) {
    if (Claim(*slot)) return slot;
  }
  return NewSlot();
}

HALVO_UNWATCHED_BY_THREAD_SANITIZER void* StartWithHandlerStack(void* claimed) {
  Slot& slot = *static_cast<Slot*>(claimed);
  const Start start = slot.start;
  C().lock(&slot.life);
  __atomic_store_n(&slot.is_claimed, false, __ATOMIC_RELEASE);
  // Directly, since the sanitizer would see a thread that it does not know yet.
  const stack_t stack = {.ss_sp = slot.Stack(), .ss_flags = 0, .ss_size = kHandlerStackSize};
  syscall(SYS_sigaltstack, &stack, nullptr);
  return start.routine(start.argument);
}

using ThreadCreation = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

}  // namespace

void GiveThreadAHandlerStack() {
  if (HasHandlerStack()) return;
  // The main thread keeps it until the process ends.
  constexpr std::size_t kMappingSize = kGuardSize + kHandlerStackSize;
  void* mapping = mmap(nullptr, kMappingSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (mapping == MAP_FAILED) return;
  std::byte* const stack = static_cast<std::byte*>(mapping) + kGuardSize;
  if (mprotect(stack, kHandlerStackSize, PROT_READ | PROT_WRITE) != 0) return;
  const stack_t handler_stack = {.ss_sp = stack, .ss_flags = 0, .ss_size = kHandlerStackSize};
  sigaltstack(&handler_stack, nullptr);
}

}  // namespace halvo::crash

extern "C" FAULTBAY_API int pthread_create(pthread_t* __restrict thread, const pthread_attr_t* __restrict attributes,
                                           void* (*routine)(void*), void* __restrict argument) noexcept {
  using namespace halvo::crash;
  static const auto create = reinterpret_cast<ThreadCreation>(dlsym(RTLD_NEXT, "pthread_create"));
  Slot* const slot = ClaimSlot();
  if (!slot) return create(thread, attributes, routine, argument);
  slot->start = {routine, argument};
  const int result = create(thread, attributes, StartWithHandlerStack, slot);
  if (result != 0) __atomic_store_n(&slot->is_claimed, false, __ATOMIC_RELEASE);
  return result;
}
