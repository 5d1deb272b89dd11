// Native crashes that meet blocked signals, thread-local destructors and filtered system calls, for scripts that
// load this library with ctypes.

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <thread>

namespace {

int* volatile nowhere = nullptr;
volatile bool for_ever = true;

__attribute__((noinline, no_sanitize("undefined"))) void WriteToNull() { *nowhere = 1; }

[[gnu::noinline]] int Recurse(volatile int* outer) {
  volatile int local[64] = {*outer};
  return for_ever ? Recurse(local) + local[1] : 0;
}

void BlockEverySignal() {
  sigset_t every;
  sigfillset(&every);
  sigprocmask(SIG_BLOCK, &every, nullptr);
}

/// Overflows its thread's stack as the thread ends, after its start routine has returned.
struct OverflowAtThreadEnd {
  bool overflows = false;
  ~OverflowAtThreadEnd() {
    if (!overflows) return;
    volatile int start = 0;
    Recurse(&start);
  }
};

thread_local OverflowAtThreadEnd at_thread_end;

/// Lets the thread run into SIGSYS at the system call `acct`, which nothing else makes.
void TrapAcct() {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_acct, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRAP),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog program = {.len = static_cast<unsigned short>(std::size(filter)), .filter = filter};
  prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
  prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program);
}

}  // namespace

extern "C" {

[[gnu::visibility("default")]] void write_to_null() { WriteToNull(); }

/// In the handler of SIGUSR1, which blocks every signal that it can.
[[gnu::visibility("default")]] void fault_in_a_handler_that_blocks_every_signal() {
  struct sigaction action = {};
  action.sa_handler = [](int) { WriteToNull(); };
  sigfillset(&action.sa_mask);
  sigaction(SIGUSR1, &action, nullptr);
  std::raise(SIGUSR1);
}

[[gnu::visibility("default")]] void fault_on_a_thread_that_blocks_every_signal() {
  std::thread([] {
    BlockEverySignal();
    WriteToNull();
  }).join();
}

/// After threads that ended without trouble, so that the one that overflows may take a handler stack over from them.
[[gnu::visibility("default")]] void overflow_in_a_thread_local_destructor() {
  for (int i = 0; i < 20; ++i) std::thread([] { at_thread_end.overflows = false; }).join();
  std::thread([] { at_thread_end.overflows = true; }).join();
}

/// On a thread that blocks every signal, as a sandboxed worker might.
[[gnu::visibility("default")]] void trap_a_system_call() {
  BlockEverySignal();
  TrapAcct();
  syscall(SYS_acct, nullptr);
}
}
