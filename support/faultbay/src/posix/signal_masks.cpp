// The C library gives no hook for the masks and actions that a program sets, so the library takes the place of the
// calls that set them, as the linker orders it ahead of the C library. Other libraries and interpreters reach these
// through the same names; only a raw system call goes past them.
//
// A sanitizer's runtime calls these while it sets itself up, before any constructor of this library has run: so they
// are not watched, take no lock, and touch signal sets without the C library, whose calls the sanitizer may watch.

#include "posix/signal_masks.h"

#include <dlfcn.h>

#include "faultbay/export.h"
#include "posix/thread_stop.h"
#include "posix/unwatched.h"

namespace halvo::crash {
namespace {

/// The kernel ends the process at once when it cannot deliver one of these to the thread that caused it.
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGSYS};

// As the kernel lays a signal set out: signal n is bit n - 1.
constexpr int kBitsAWord = 8 * sizeof(unsigned long);

HALVO_UNWATCHED_BY_THREAD_SANITIZER void Remove(sigset_t& set, int signal) {
  reinterpret_cast<unsigned long*>(&set)[(signal - 1) / kBitsAWord] &= ~(1UL << ((signal - 1) % kBitsAWord));
}

HALVO_UNWATCHED_BY_THREAD_SANITIZER void Add(sigset_t& set, int signal) {
  reinterpret_cast<unsigned long*>(&set)[(signal - 1) / kBitsAWord] |= 1UL << ((signal - 1) % kBitsAWord);
}

HALVO_UNWATCHED_BY_THREAD_SANITIZER bool Holds(const sigset_t& set, int signal) {
  return signal > 0 && static_cast<std::size_t>(signal - 1) < 8 * sizeof set &&
         (reinterpret_cast<const unsigned long*>(&set)[(signal - 1) / kBitsAWord] >> ((signal - 1) % kBitsAWord) & 1);
}

HALVO_UNWATCHED_BY_THREAD_SANITIZER sigset_t Deliverable(const sigset_t& mask) {
  sigset_t kept = mask;
  for (const int signal : kFaultSignals) Remove(kept, signal);
  Remove(kept, StopSignal());
  return kept;
}

/// A call of the C library's, looked up at its first use: the one after this library's, or the first of all.
template <class Function>
class Call {
 public:
  enum class Which { kNext, kFirst };
  constexpr Call(Which which, const char* name) : which_(which), name_(name) {}

  HALVO_UNWATCHED_BY_THREAD_SANITIZER Function Get() {
    Function function = __atomic_load_n(&function_, __ATOMIC_RELAXED);
    if (!function) {
      function = reinterpret_cast<Function>(dlsym(which_ == Which::kNext ? RTLD_NEXT : RTLD_DEFAULT, name_));
      __atomic_store_n(&function_, function, __ATOMIC_RELAXED);
    }
    return function;
  }

 private:
  Which which_;
  const char* name_;
  Function function_ = nullptr;  ///< Atomic, through the compiler's own calls, which no sanitizer sees.
};

using ActionCall = int (*)(int, const struct sigaction*, struct sigaction*);
using MaskCall = int (*)(int, const sigset_t*, sigset_t*);

constinit Call<ActionCall> next_sigaction(Call<ActionCall>::Which::kNext, "sigaction");
constinit Call<MaskCall> next_sigprocmask(Call<MaskCall>::Which::kNext, "sigprocmask");
constinit Call<MaskCall> next_pthread_sigmask(Call<MaskCall>::Which::kNext, "pthread_sigmask");
/// Which may be a sanitizer's, that keeps its own table of actions and wraps their handlers.
constinit Call<ActionCall> first_sigaction(Call<ActionCall>::Which::kFirst, "sigaction");

/// As the library loads, so that no signal handler is the first to look them up.
[[maybe_unused]] const bool are_looked_up =
    next_sigaction.Get() && next_sigprocmask.Get() && next_pthread_sigmask.Get() && first_sigaction.Get();

struct StandIn {
  bool is_set = false;  ///< Atomic, through the compiler's own calls.
  struct sigaction action = {};
  sigset_t signals = {};

  HALVO_UNWATCHED_BY_THREAD_SANITIZER bool IsFor(int signal) const {
    return __atomic_load_n(&is_set, __ATOMIC_ACQUIRE) && Holds(signals, signal);
  }
  /// It keeps its own mask, which may block the signal that stops threads: a thread that reports is not stopped.
  HALVO_UNWATCHED_BY_THREAD_SANITIZER bool Is(const struct sigaction& other) const {
    return __atomic_load_n(&is_set, __ATOMIC_ACQUIRE) && (other.sa_flags & SA_SIGINFO) &&
           other.sa_sigaction == action.sa_sigaction;
  }
};

constinit StandIn stand_in;

HALVO_UNWATCHED_BY_THREAD_SANITIZER int SetKeepingFaultsDeliverable(MaskCall set, int how, const sigset_t* mask,
                                                                    sigset_t* previous) {
  sigset_t kept;
  if (mask && how != SIG_UNBLOCK) {
    kept = Deliverable(*mask);
    mask = &kept;
  }
  return set(how, mask, previous);
}

}  // namespace

int SetAction(int signal, const struct sigaction* action, struct sigaction* previous) {
  return first_sigaction.Get()(signal, action, previous);
}

void StandInForTheDefault(const struct sigaction& action, std::span<const int> signals) {
  stand_in.action = action;
  stand_in.signals = {};
  for (const int signal : signals) Add(stand_in.signals, signal);
  __atomic_store_n(&stand_in.is_set, true, __ATOMIC_RELEASE);
}

void WithdrawTheStandIn() { __atomic_store_n(&stand_in.is_set, false, __ATOMIC_RELEASE); }

}  // namespace halvo::crash

extern "C" FAULTBAY_API HALVO_UNWATCHED_BY_THREAD_SANITIZER int pthread_sigmask(
    int how, const sigset_t* __restrict mask, sigset_t* __restrict previous) noexcept {
  using namespace halvo::crash;
  return SetKeepingFaultsDeliverable(next_pthread_sigmask.Get(), how, mask, previous);
}

extern "C" FAULTBAY_API HALVO_UNWATCHED_BY_THREAD_SANITIZER int sigprocmask(int how, const sigset_t* __restrict mask,
                                                                            sigset_t* __restrict previous) noexcept {
  using namespace halvo::crash;
  return SetKeepingFaultsDeliverable(next_sigprocmask.Get(), how, mask, previous);
}

extern "C" FAULTBAY_API HALVO_UNWATCHED_BY_THREAD_SANITIZER int sigaction(
    int signal, const struct sigaction* __restrict action, struct sigaction* __restrict previous) noexcept {
  using namespace halvo::crash;
  // From the top again, so that a sanitizer learns of it.
  if (action && stand_in.IsFor(signal) && action->sa_handler == SIG_DFL) {
    return SetAction(signal, &stand_in.action, previous);
  }
  struct sigaction given;
  if (action) {
    given = *action;
    if (!stand_in.Is(given)) given.sa_mask = Deliverable(given.sa_mask);
    action = &given;
  }
  const int result = next_sigaction.Get()(signal, action, previous);
  if (result == 0 && previous && stand_in.IsFor(signal) && stand_in.Is(*previous)) {
    *previous = {};
    previous->sa_handler = SIG_DFL;
  }
  return result;
}
