// The C library gives no hook for the masks and actions that a program sets, so the library takes the place of the
// calls that set them, as the linker orders it ahead of the C library. Other libraries and interpreters reach these
// through the same names; only a raw system call goes past them.

#include "posix/signal_masks.h"

#include <dlfcn.h>

#include <atomic>

#include "faultbay/export.h"
#include "posix/thread_stop.h"

namespace halvo::crash {
namespace {

/// The kernel ends the process at once when it cannot deliver one of these to the thread that caused it.
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGSYS};

using SetAction = int (*)(int, const struct sigaction*, struct sigaction*);
using SetMask = int (*)(int, const sigset_t*, sigset_t*);

template <class Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

struct CLibrary {
  SetAction sigaction = Next<SetAction>("sigaction");
  SetMask sigprocmask = Next<SetMask>("sigprocmask");
  SetMask pthread_sigmask = Next<SetMask>("pthread_sigmask");
};

const CLibrary& C() {
  static const CLibrary library;
  return library;
}

/// As the library loads, so that no signal handler is the first to look them up.
[[maybe_unused]] const CLibrary& looked_up = C();

sigset_t Deliverable(const sigset_t& mask) {
  sigset_t kept = mask;
  for (const int signal : kFaultSignals) sigdelset(&kept, signal);
  sigdelset(&kept, StopSignal());
  return kept;
}

struct StandIn {
  std::atomic<bool> is_set = false;
  struct sigaction action = {};
  sigset_t signals = {};

  bool IsFor(int signal) const { return is_set.load(std::memory_order_acquire) && sigismember(&signals, signal) == 1; }
  /// It keeps its own mask, which may block the signal that stops threads: a thread that reports is not stopped.
  bool Is(const struct sigaction& other) const {
    return is_set.load(std::memory_order_acquire) && (other.sa_flags & SA_SIGINFO) &&
           other.sa_sigaction == action.sa_sigaction;
  }
};

constinit StandIn stand_in;

int SetKeepingFaultsDeliverable(SetMask set, int how, const sigset_t* mask, sigset_t* previous) {
  sigset_t kept;
  if (mask && how != SIG_UNBLOCK) {
    kept = Deliverable(*mask);
    mask = &kept;
  }
  return set(how, mask, previous);
}

}  // namespace

void StandInForTheDefault(const struct sigaction& action, std::span<const int> signals) {
  stand_in.action = action;
  sigemptyset(&stand_in.signals);
  for (const int signal : signals) sigaddset(&stand_in.signals, signal);
  stand_in.is_set.store(true, std::memory_order_release);
}

}  // namespace halvo::crash

extern "C" FAULTBAY_API int pthread_sigmask(int how, const sigset_t* __restrict mask,
                                            sigset_t* __restrict previous) noexcept {
  using namespace halvo::crash;
  return SetKeepingFaultsDeliverable(C().pthread_sigmask, how, mask, previous);
}

extern "C" FAULTBAY_API int sigprocmask(int how, const sigset_t* __restrict mask,
                                        sigset_t* __restrict previous) noexcept {
  using namespace halvo::crash;
  return SetKeepingFaultsDeliverable(C().sigprocmask, how, mask, previous);
}

extern "C" FAULTBAY_API int sigaction(int signal, const struct sigaction* __restrict action,
                                      struct sigaction* __restrict previous) noexcept {
  using namespace halvo::crash;
  struct sigaction given;
  if (action) {
    given = stand_in.IsFor(signal) && action->sa_handler == SIG_DFL ? stand_in.action : *action;
    if (!stand_in.Is(given)) given.sa_mask = Deliverable(given.sa_mask);
    action = &given;
  }
  const int result = C().sigaction(signal, action, previous);
  if (result == 0 && previous && stand_in.IsFor(signal) && stand_in.Is(*previous)) {
    *previous = {};
    previous->sa_handler = SIG_DFL;
  }
  return result;
}
