// The C library gives no hook for the masks and actions that a program sets, so the library takes the place of the
// calls that set them, as the linker orders it ahead of the C library. Other libraries and interpreters reach these
// through the same names; only a raw system call goes past them.
//
// A sanitizer's runtime calls these while it sets itself up, before any constructor of this library has run: so they
// are not watched, take no lock, and touch signal sets without the C library, whose calls the sanitizer may watch.

#include "posix/signal_masks.h"

#include <dlfcn.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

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

constexpr int kMaxSignal = 64;
/// The C library keeps these two for itself.
constexpr int kLibrarysOwnSignals[] = {32, 33};

/// Whether a mask holds every signal that a program can block, as one that a thread sets to keep all handlers away.
/// By hand, since no sanitizer may see it.
HALVO_UNWATCHED_BY_THREAD_SANITIZER bool IsBlanket(const sigset_t& mask) {
  sigset_t left_out = {};
  for (const int signal : kFaultSignals) Add(left_out, signal);
  for (const int signal : kLibrarysOwnSignals) Add(left_out, signal);
  Add(left_out, SIGKILL);
  Add(left_out, SIGSTOP);
  Add(left_out, StopSignal());
  for (int signal = 1; signal <= kMaxSignal; ++signal) {
    if (!Holds(left_out, signal) && !Holds(mask, signal)) return false;
  }
  return true;
}

HALVO_UNWATCHED_BY_THREAD_SANITIZER sigset_t Deliverable(const sigset_t& mask) {
  sigset_t kept = mask;
  for (const int signal : kFaultSignals) Remove(kept, signal);
  if (IsBlanket(mask)) Remove(kept, StopSignal());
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
      // A program that loads the C library ahead of this one has no next: the C library's own is then the one.
      if (!function) function = reinterpret_cast<Function>(dlsym(dlopen("libc.so.6", RTLD_LAZY | RTLD_NOLOAD), name_));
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

/// The program's action for a signal whose action in the kernel is the library's: for the signal that stops threads
/// always, once the library has taken it over; for a fault signal while the program's handler is one that the kernel
/// would reset to the default before it runs, since the default is the library's stand-in.
struct KeptAction {
  enum Why { kNone, kTakenOver, kResetting };
  int why = kNone;  ///< Atomic, through the compiler's own calls.
  struct sigaction action = {};
};

constinit KeptAction kept_actions[kMaxSignal + 1];

HALVO_UNWATCHED_BY_THREAD_SANITIZER KeptAction* Kept(int signal) {
  return signal > 0 && signal <= kMaxSignal ? &kept_actions[signal] : nullptr;
}

HALVO_UNWATCHED_BY_THREAD_SANITIZER int WhyKept(int signal) {
  const KeptAction* kept = Kept(signal);
  return kept ? __atomic_load_n(&kept->why, __ATOMIC_ACQUIRE) : KeptAction::kNone;
}

HALVO_UNWATCHED_BY_THREAD_SANITIZER void Keep(int signal, const struct sigaction& action, int why) {
  KeptAction& kept = *Kept(signal);
  kept.action = action;
  __atomic_store_n(&kept.why, why, __ATOMIC_RELEASE);
}

HALVO_UNWATCHED_BY_THREAD_SANITIZER void Forget(int signal) {
  if (KeptAction* kept = Kept(signal)) __atomic_store_n(&kept->why, KeptAction::kNone, __ATOMIC_RELEASE);
}

HALVO_UNWATCHED_BY_THREAD_SANITIZER struct sigaction DefaultAction() {
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  return action;
}

/// In the kernel for a fault signal whose handler resets itself: it puts the library's stand-in back first, as the
/// kernel would the default, so that the fault that comes back when the handler returns is reported.
void OnResettingHandler(int signal, siginfo_t* info, void* context) {
  const struct sigaction program = Kept(signal)->action;
  Forget(signal);
  const struct sigaction fallback = DefaultAction();
  SetAction(signal, stand_in.IsFor(signal) ? &stand_in.action : &fallback, nullptr);
  if (program.sa_flags & SA_SIGINFO) {
    program.sa_sigaction(signal, info, context);
  } else {
    program.sa_handler(signal);
  }
}

/// Whether it is the stand-in's handler without the flags that it needs, as a program that was given it somehow
/// could put it back.
HALVO_UNWATCHED_BY_THREAD_SANITIZER bool IsTheStandInMaimed(const struct sigaction& action) {
  return __atomic_load_n(&stand_in.is_set, __ATOMIC_ACQUIRE) && !(action.sa_flags & SA_SIGINFO) &&
         reinterpret_cast<void*>(action.sa_handler) == reinterpret_cast<void*>(stand_in.action.sa_sigaction);
}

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

void TakeOver(int signal, const struct sigaction& ours) {
  if (WhyKept(signal) == KeptAction::kTakenOver) return;
  struct sigaction current = {};
  if (next_sigaction.Get()(signal, nullptr, &current) != 0) return;
  // Through the top, so that a sanitizer learns of it; from then on, what the program sets is kept aside.
  SetAction(signal, &ours, nullptr);
  Keep(signal, current, KeptAction::kTakenOver);
}

void DoTheProgramsAction(int signal, siginfo_t* info, void* context) {
  const struct sigaction program = Kept(signal)->action;
  if (program.sa_handler == SIG_IGN) return;
  if (program.sa_handler == SIG_DFL) {
    // As the kernel would have: with the default in place and the signal let through, it comes again.
    const struct sigaction fallback = DefaultAction();
    struct sigaction current = {};
    next_sigaction.Get()(signal, &fallback, &current);
    sigset_t only = {};
    Add(only, signal);
    next_pthread_sigmask.Get()(SIG_UNBLOCK, &only, nullptr);
    syscall(SYS_tgkill, getpid(), gettid(), signal);
    next_sigaction.Get()(signal, &current, nullptr);  // Its default does not end the process after all.
    return;
  }
  if (program.sa_flags & SA_RESETHAND) Keep(signal, DefaultAction(), KeptAction::kTakenOver);
  // The mask that the kernel would have given the program's handler.
  sigset_t mask = static_cast<const ucontext_t*>(context)->uc_sigmask;
  for (int other = 1; other <= kMaxSignal; ++other) {
    if (Holds(program.sa_mask, other)) Add(mask, other);
  }
  if (!(program.sa_flags & SA_NODEFER)) Add(mask, signal);
  mask = Deliverable(mask);
  next_pthread_sigmask.Get()(SIG_SETMASK, &mask, nullptr);
  if (program.sa_flags & SA_SIGINFO) {
    program.sa_sigaction(signal, info, context);
  } else {
    program.sa_handler(signal);
  }
}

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
  const int why_kept = WhyKept(signal);
  const struct sigaction before = why_kept != KeptAction::kNone ? Kept(signal)->action : DefaultAction();
  // The kernel keeps the library's handler; the program's is set aside.
  if (why_kept == KeptAction::kTakenOver) {
    if (action) Keep(signal, *action, KeptAction::kTakenOver);
    if (previous) *previous = before;
    return 0;
  }

  int result;
  if (action && stand_in.IsFor(signal) && (action->sa_handler == SIG_DFL || IsTheStandInMaimed(*action))) {
    // From the top again, so that a sanitizer learns of it.
    Forget(signal);
    result = SetAction(signal, &stand_in.action, previous);
  } else if (action && stand_in.IsFor(signal) && (action->sa_flags & SA_RESETHAND) && action->sa_handler != SIG_IGN) {
    Keep(signal, *action, KeptAction::kResetting);
    struct sigaction resetting = {};
    resetting.sa_sigaction = OnResettingHandler;
    resetting.sa_flags = (action->sa_flags & ~SA_RESETHAND) | SA_SIGINFO;
    resetting.sa_mask = Deliverable(action->sa_mask);
    result = next_sigaction.Get()(signal, &resetting, previous);
  } else {
    struct sigaction given;
    if (action) {
      given = *action;
      if (!stand_in.Is(given)) given.sa_mask = Deliverable(given.sa_mask);
      action = &given;
      Forget(signal);
    }
    result = next_sigaction.Get()(signal, action, previous);
  }
  if (result == 0 && previous) {
    if (why_kept == KeptAction::kResetting) {
      *previous = before;
    } else if (stand_in.IsFor(signal) && stand_in.Is(*previous)) {
      *previous = DefaultAction();
    }
  }
  return result;
}

namespace {

/// The older calls, as the C library makes them of `sigaction`, but through the stand-in above.
HALVO_UNWATCHED_BY_THREAD_SANITIZER sighandler_t SetHandler(int signal, sighandler_t handler, int flags,
                                                            bool blocks_itself) {
  struct sigaction action = {}, previous = {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  if (blocks_itself && signal > 0 && signal <= halvo::crash::kMaxSignal) halvo::crash::Add(action.sa_mask, signal);
  return sigaction(signal, &action, &previous) == 0 ? previous.sa_handler : SIG_ERR;
}

}  // namespace

extern "C" FAULTBAY_API HALVO_UNWATCHED_BY_THREAD_SANITIZER sighandler_t signal(int signal,
                                                                                sighandler_t handler) noexcept {
  return SetHandler(signal, handler, SA_RESTART, true);
}

extern "C" FAULTBAY_API HALVO_UNWATCHED_BY_THREAD_SANITIZER sighandler_t bsd_signal(int signal,
                                                                                    sighandler_t handler) noexcept {
  return SetHandler(signal, handler, SA_RESTART, true);
}

extern "C" FAULTBAY_API HALVO_UNWATCHED_BY_THREAD_SANITIZER sighandler_t sysv_signal(int signal,
                                                                                     sighandler_t handler) noexcept {
  return SetHandler(signal, handler, SA_RESETHAND | SA_NODEFER, false);
}

extern "C" FAULTBAY_API HALVO_UNWATCHED_BY_THREAD_SANITIZER sighandler_t __sysv_signal(int signal,
                                                                                       sighandler_t handler) noexcept {
  return SetHandler(signal, handler, SA_RESETHAND | SA_NODEFER, false);
}

extern "C" FAULTBAY_API HALVO_UNWATCHED_BY_THREAD_SANITIZER sighandler_t sigset(int signal,
                                                                                sighandler_t handler) noexcept {
  using namespace halvo::crash;
  if (signal <= 0 || signal > kMaxSignal) return SIG_ERR;
  sigset_t only = {}, before = {};
  Add(only, signal);
  if (handler == SIG_HOLD) {
    struct sigaction current = {};
    if (sigaction(signal, nullptr, &current) != 0 ||
        SetKeepingFaultsDeliverable(next_pthread_sigmask.Get(), SIG_BLOCK, &only, &before) != 0) {
      return SIG_ERR;
    }
    return Holds(before, signal) ? SIG_HOLD : current.sa_handler;
  }
  const sighandler_t previous = SetHandler(signal, handler, 0, false);
  if (previous == SIG_ERR || next_pthread_sigmask.Get()(SIG_UNBLOCK, &only, &before) != 0) return SIG_ERR;
  return Holds(before, signal) ? SIG_HOLD : previous;
}
