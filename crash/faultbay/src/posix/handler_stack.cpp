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

/// Room for the slots, reserved at once, so that they lie apart from the other small mappings of the process, which
/// the kernel then joins as it would without them. A place that is given back is reserved again, which frees its memory
/// and joins it to the room once more. Under the lock of the registry.
class Room {
 public:
  /// Null when the room is full or cannot be had.
  HALVO_UNWATCHED_BY_THREAD_SANITIZER std::byte* Take() {
    if (!base_ && !Reserve()) return nullptr;
    std::size_t index;
    if (spare_count_ > 0) {
      index = spare_[--spare_count_];
    } else if (next_ < kPlaces) {
      index = next_++;
    } else {
      return nullptr;
    }
    std::byte* const place = base_ + (kPlaces - 1 - index) * kSlotSize;
    if (mprotect(place + kGuardSize, kSlotSize - kGuardSize, PROT_READ | PROT_WRITE) != 0) {
      spare_[spare_count_++] = static_cast<std::uint32_t>(index);
      return nullptr;
    }
    return place;
  }

  HALVO_UNWATCHED_BY_THREAD_SANITIZER bool Holds(const std::byte* place) const {
    return base_ && place >= base_ && place < base_ + kPlaces * kSlotSize;
  }

  /// For a place that the room holds, once it is reserved again.
  HALVO_UNWATCHED_BY_THREAD_SANITIZER void Spare(const std::byte* place) {
    spare_[spare_count_++] = static_cast<std::uint32_t>(kPlaces - 1 - (place - base_) / kSlotSize);
  }

 private:
  /// As many threads as a process is likely to have at once; threads beyond them get slots of their own.
  static constexpr std::size_t kPlaces = 16384;

  HALVO_UNWATCHED_BY_THREAD_SANITIZER bool Reserve() {
    if (has_failed_) return false;
    void* const room =
        mmap(nullptr, kPlaces * kSlotSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    void* const spare = mmap(nullptr, kPlaces * sizeof(std::uint32_t), PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (room == MAP_FAILED || spare == MAP_FAILED) {
      if (room != MAP_FAILED) munmap(room, kPlaces * kSlotSize);
      if (spare != MAP_FAILED) munmap(spare, kPlaces * sizeof(std::uint32_t));
      has_failed_ = true;
      return false;
    }
    base_ = static_cast<std::byte*>(room);
    spare_ = static_cast<std::uint32_t*>(spare);
    return true;
  }

  std::byte* base_ = nullptr;
  std::uint32_t* spare_ = nullptr;
  std::size_t spare_count_ = 0;
  std::size_t next_ = 0;
  bool has_failed_ = false;
};

/// The slots, under one lock. A forked child inherits the lock free, and the slots of the parent's other threads as
/// free ones.
class Registry {
 public:
  /// Null when there is no memory.
  HALVO_UNWATCHED_BY_THREAD_SANITIZER Slot* Take() {
    SetUp();
    // A fork handler that ran before ours, such as a sanitizer's, may start a thread in the child while the lock is
    // still the one inherited from the fork.
    TakeOverAfterFork();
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
                     [] { Instance().TakeOverAfterFork(); });
      process_ = getpid();
      __atomic_store_n(&is_set_up_, true, __ATOMIC_RELEASE);
    }
    C().unlock(&mutex_);
  }

  HALVO_UNWATCHED_BY_THREAD_SANITIZER Slot* New() {
    C().lock(&mutex_);
    void* mapping = room_.Take();
    C().unlock(&mutex_);
    if (!mapping) {
      mapping = mmap(nullptr, kSlotSize, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
      if (mapping == MAP_FAILED) return nullptr;
      if (mprotect(mapping, kGuardSize, PROT_NONE) != 0) {
        syscall(SYS_munmap, mapping, kSlotSize);
        return nullptr;
      }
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

  /// Without the lock. Directly, since a thread that ends may already have left a sanitizer behind.
  HALVO_UNWATCHED_BY_THREAD_SANITIZER void Unmap(Slot* unneeded) {
    while (unneeded) {
      Slot* const next = unneeded->next;
      std::byte* const place = unneeded->Mapping();
      if (!room_.Holds(place)) {
        syscall(SYS_munmap, place, kSlotSize);
      } else if (syscall(SYS_mmap, place, kSlotSize, PROT_NONE, MAP_FIXED | MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                         -1, 0) == reinterpret_cast<long>(place)) {
        C().lock(&mutex_);
        room_.Spare(place);
        C().unlock(&mutex_);
      }
      unneeded = next;
    }
  }

  /// In a forked child, once, whichever comes first: the child's fork handler or a thread that starts before it.
  HALVO_UNWATCHED_BY_THREAD_SANITIZER void TakeOverAfterFork() {
    if (process_ == getpid()) return;
    process_ = getpid();
    AfterFork();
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
  /// The process whose threads the slots belong to; another in a child that was forked from it.
  pid_t process_ = 0;
  Slot* free_ = nullptr;
  std::size_t free_count_ = 0;
  Slot* ending_head_ = nullptr;
  Slot* ending_tail_ = nullptr;
  Slot* newest_ = nullptr;
  /// Where the last look at the slots in use ended.
  Slot* looked_at_ = nullptr;
  Room room_;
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
