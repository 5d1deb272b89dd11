// Every thread needs a stack of its own for signals, or a stack overflow kills it without a report. The kernel knows
// no default for new threads, and the C library has no hook for their start, so the library takes the place of
// pthread_create: a program that links it directly (before the C library, as the linker orders them) sends every
// thread it starts, and those that its libraries and interpreters start, through `StartWithHandlerStack`.
//
// A thread may still run code after its start routine has returned: thread-local destructors, key destructors and
// the C library's own clean-up. So its handler stack is not taken down when the routine returns; the thread holds it
// through a robust mutex, which the kernel gives up only once the thread has ended. As its start routine returns, the
// thread puts its stack in a queue; whoever looks there next, a thread that starts or one that ends, finds the stacks
// whose threads have surely gone and keeps a few for the next threads. The others are unmapped. A thread that ends
// otherwise, through pthread_exit or cancellation, is found by a thread that starts when no stack is free.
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

/// A handler stack under a guard, with this record above it: one mapping each, of two parts. The thread that has it
/// holds `life` from its first step on, and never lets go; the kernel marks the mutex as left by a dead owner once the
/// thread has ended. All fields but `life` are the registry's, under its lock.
struct Slot {
  enum State { kInUse, kEnding, kFree };

  pthread_mutex_t life = {};
  Start start = {};
  State state = kInUse;
  /// In the list of free slots, or in the queue of those whose threads are ending.
  Slot* next = nullptr;
  /// Every slot, for a forked child.
  Slot* older = nullptr;
  Slot* newer = nullptr;

  HALVO_UNWATCHED_BY_THREAD_SANITIZER std::byte* Stack() {
    return reinterpret_cast<std::byte*>(this) - kHandlerStackSize;
  }
  HALVO_UNWATCHED_BY_THREAD_SANITIZER std::byte* Mapping() { return Stack() - kGuardSize; }
};

constexpr std::size_t kSlotRecordSize = (sizeof(Slot) + kPageSize - 1) / kPageSize * kPageSize;
constexpr std::size_t kSlotSize = kGuardSize + kHandlerStackSize + kSlotRecordSize;

/// Free slots beyond this many are unmapped. Each costs two mappings and little resident memory.
constexpr std::size_t kCachedSlots = 16;
/// Slots whose threads are ending, looked at by each thread that starts or ends: more than one, so that the queue
/// shrinks even while each look finds the thread before still ending.
constexpr int kLooksAtEndingSlots = 4;
/// Slots in use, looked at by a thread that starts when no slot is free: a thread that ended through pthread_exit, or
/// was cancelled, did not say so.
constexpr int kLooksAtSlotsInUse = 4;

HALVO_UNWATCHED_BY_THREAD_SANITIZER void InitialiseLife(Slot& slot) {
  pthread_mutexattr_t robust;
  pthread_mutexattr_init(&robust);
  pthread_mutexattr_setrobust(&robust, PTHREAD_MUTEX_ROBUST);
  C().init(&slot.life, &robust);
  pthread_mutexattr_destroy(&robust);
}

/// Whether the slot's thread has ended; the slot is then free to take, and its mutex free once more. A slot whose
/// thread has not yet taken the mutex is still in use.
HALVO_UNWATCHED_BY_THREAD_SANITIZER bool HasEnded(Slot& slot) {
  const int held = C().try_lock(&slot.life);
  if (held == EBUSY) return false;
  if (held == EOWNERDEAD) C().make_consistent(&slot.life);
  C().unlock(&slot.life);
  return held == EOWNERDEAD;
}

/// The slots, under one lock. A forked child inherits the lock free, and the slots of the parent's other threads as
/// free ones.
class Registry {
 public:
  /// Null when there is no memory.
  HALVO_UNWATCHED_BY_THREAD_SANITIZER Slot* Take() {
    SetUp();
    Slot* unneeded = nullptr;
    C().lock(&mutex_);
    LookAtEnding(unneeded);
    if (!free_) LookAtSlotsInUse(unneeded);
    Slot* slot = PopFree();
    C().unlock(&mutex_);
    Unmap(unneeded);
    return slot ? slot : New();
  }

  /// A slot whose thread did not start.
  HALVO_UNWATCHED_BY_THREAD_SANITIZER void GiveBack(Slot& slot) {
    Slot* unneeded = nullptr;
    C().lock(&mutex_);
    Free(slot, unneeded);
    C().unlock(&mutex_);
    Unmap(unneeded);
  }

  /// For the thread that has the slot, as it ends.
  HALVO_UNWATCHED_BY_THREAD_SANITIZER void Ending(Slot& slot) {
    Slot* unneeded = nullptr;
    C().lock(&mutex_);
    LookAtEnding(unneeded);
    ToTheBack(slot);
    C().unlock(&mutex_);
    Unmap(unneeded);
  }

 private:
  HALVO_UNWATCHED_BY_THREAD_SANITIZER void SetUp() {
    if (__atomic_load_n(&is_set_up_, __ATOMIC_ACQUIRE)) return;
    C().lock(&mutex_);
    if (!is_set_up_) {
      pthread_atfork([] { C().lock(&Instance().mutex_); }, [] { C().unlock(&Instance().mutex_); },
                     [] { Instance().AfterFork(); });
      __atomic_store_n(&is_set_up_, true, __ATOMIC_RELEASE);
    }
    C().unlock(&mutex_);
  }

  HALVO_UNWATCHED_BY_THREAD_SANITIZER Slot* New() {
    // Below the slot made last, where there is room: the slots lie together, apart from the threads' own stacks,
    // which the kernel then keeps together as well.
    void* const below = __atomic_load_n(&next_place_, __ATOMIC_RELAXED);
    void* mapping =
        mmap(below, kSlotSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (mapping == MAP_FAILED) return nullptr;
    __atomic_store_n(&next_place_, static_cast<std::byte*>(mapping) - kSlotSize, __ATOMIC_RELAXED);
    if (mprotect(mapping, kGuardSize, PROT_NONE) != 0) {
      syscall(SYS_munmap, mapping, kSlotSize);
      return nullptr;
    }
    Slot* const slot = new (static_cast<std::byte*>(mapping) + kGuardSize + kHandlerStackSize) Slot;
    InitialiseLife(*slot);
    C().lock(&mutex_);
    slot->older = newest_;
    if (newest_) newest_->newer = slot;
    newest_ = slot;
    C().unlock(&mutex_);
    return slot;
  }

  HALVO_UNWATCHED_BY_THREAD_SANITIZER Slot* PopFree() {
    Slot* const slot = free_;
    if (!slot) return nullptr;
    free_ = slot->next;
    --free_count_;
    slot->state = Slot::kInUse;
    return slot;
  }

  HALVO_UNWATCHED_BY_THREAD_SANITIZER void ToTheBack(Slot& slot) {
    slot.state = Slot::kEnding;
    slot.next = nullptr;
    (ending_tail_ ? ending_tail_->next : ending_head_) = &slot;
    ending_tail_ = &slot;
  }

  /// Keeps it, or puts it on the list of those to unmap once the lock is let go.
  HALVO_UNWATCHED_BY_THREAD_SANITIZER void Free(Slot& slot, Slot*& unneeded) {
    if (free_count_ < kCachedSlots) {
      slot.state = Slot::kFree;
      slot.next = free_;
      free_ = &slot;
      ++free_count_;
      return;
    }
    if (looked_at_ == &slot) looked_at_ = slot.older;
    if (slot.older) slot.older->newer = slot.newer;
    if (slot.newer) {
      slot.newer->older = slot.older;
    } else {
      newest_ = slot.older;
    }
    slot.next = unneeded;
    unneeded = &slot;
  }

  HALVO_UNWATCHED_BY_THREAD_SANITIZER void LookAtEnding(Slot*& unneeded) {
    for (int look = 0; look < kLooksAtEndingSlots && ending_head_; ++look) {
      Slot& slot = *ending_head_;
      ending_head_ = slot.next;
      if (!ending_head_) ending_tail_ = nullptr;
      if (HasEnded(slot)) {
        Free(slot, unneeded);
        continue;
      }
      ToTheBack(slot);  // Still ending.
    }
  }

  HALVO_UNWATCHED_BY_THREAD_SANITIZER void LookAtSlotsInUse(Slot*& unneeded) {
    for (int look = 0; look < kLooksAtSlotsInUse && newest_; ++look) {
      Slot& slot = *(looked_at_ ? looked_at_ : newest_);
      looked_at_ = slot.older;
      if (slot.state == Slot::kInUse && HasEnded(slot)) Free(slot, unneeded);
    }
  }

  HALVO_UNWATCHED_BY_THREAD_SANITIZER static void Unmap(Slot* unneeded) {
    while (unneeded) {
      Slot* const next = unneeded->next;
      // Directly: a thread that ends may already have left a sanitizer behind.
      syscall(SYS_munmap, unneeded->Mapping(), kSlotSize);
      unneeded = next;
    }
  }

  /// Only the thread that forked lives on, with its own slot; every other slot is free.
  HALVO_UNWATCHED_BY_THREAD_SANITIZER void AfterFork() {
    C().init(&mutex_, nullptr);
    stack_t own = {};
    syscall(SYS_sigaltstack, nullptr, &own);
    free_ = nullptr;
    free_count_ = 0;
    ending_head_ = ending_tail_ = nullptr;
    looked_at_ = nullptr;
    Slot* unneeded = nullptr;
    for (Slot *slot = newest_, *older; slot; slot = older) {
      older = slot->older;
      if (slot->Stack() == own.ss_sp) continue;
      InitialiseLife(*slot);
      Free(*slot, unneeded);
    }
    Unmap(unneeded);
  }

  static Registry& Instance();

  pthread_mutex_t mutex_ = PTHREAD_MUTEX_INITIALIZER;
  bool is_set_up_ = false;  ///< Atomic, through the compiler's own calls.
  Slot* free_ = nullptr;
  std::size_t free_count_ = 0;
  Slot* ending_head_ = nullptr;
  Slot* ending_tail_ = nullptr;
  Slot* newest_ = nullptr;
  /// Where the last look at the slots in use ended.
  Slot* looked_at_ = nullptr;
  /// Where the next slot would join the last one. Atomic, through the compiler's own calls.
  void* next_place_ = nullptr;
};

constinit Registry registry;

Registry& Registry::Instance() { return registry; }

HALVO_UNWATCHED_BY_THREAD_SANITIZER void* StartWithHandlerStack(void* taken) {
  Slot& slot = *static_cast<Slot*>(taken);
  const Start start = slot.start;
  C().lock(&slot.life);
  // Directly, since the sanitizer would see a thread that it does not know yet.
  const stack_t stack = {.ss_sp = slot.Stack(), .ss_flags = 0, .ss_size = kHandlerStackSize};
  syscall(SYS_sigaltstack, &stack, nullptr);
  void* const result = start.routine(start.argument);
  registry.Ending(slot);
  return result;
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
  Slot* const slot = registry.Take();
  if (!slot) return create(thread, attributes, routine, argument);
  slot->start = {routine, argument};
  const int result = create(thread, attributes, StartWithHandlerStack, slot);
  if (result != 0) registry.GiveBack(*slot);
  return result;
}
