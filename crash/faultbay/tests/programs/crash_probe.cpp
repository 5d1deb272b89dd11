// usage: crash_probe ACTION [URL]
//
// Starts the library in the current directory, prints whether the last run crashed and does what ACTION says. It prints
// the status of each upload, and ends with its input.

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>

#include <barrier>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "faultbay/faultbay.h"

// The C library still has it, though its headers no longer say so.
extern "C" sighandler_t bsd_signal(int signal, sighandler_t handler) noexcept;

namespace {

int* volatile nowhere = nullptr;

void Say(const std::string& line) {
  std::puts(line.c_str());
  std::fflush(stdout);
}
volatile bool for_ever = true;

__attribute__((noinline, no_sanitize("undefined"))) void WriteToNull() { *nowhere = 1; }

[[gnu::noinline]] int Recurse(volatile int* outer) {
  volatile int local[64] = {*outer};
  return for_ever ? Recurse(local) + local[1] : 0;
}

void Overflow() {
  volatile int start = 0;
  Recurse(&start);
}

void AttachNotes() {
  const FaultBayFile file = initWithFile("notes.txt", 0, "notes.txt");
  addFiles(&file, 1);
}

void OverflowOnAThread() { std::jthread(Overflow).join(); }

/// Another thread counts on while the crash callback looks twice.
void CrashBesideACounter() {
  static std::atomic<std::uint64_t> count = 0;
  std::thread([] {
    for (;;) ++count;
  }).detach();
  while (count == 0) std::this_thread::yield();
  setCrashCallback([] {
    AttachNotes();
    const std::uint64_t before = count;
    const timespec pause = {.tv_sec = 0, .tv_nsec = 100'000'000};
    nanosleep(&pause, nullptr);
    const char* verdict = count == before ? "still" : "moving";
    const int file = open("stood.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    write(file, verdict, std::strlen(verdict));
    close(file);
    const FaultBayFile stood = initWithFile("stood.txt", 0, "stood.txt");
    addFiles(&stood, 1);
  });
  WriteToNull();
}

void CrashOnTwoThreads() {
  std::barrier ready(2);
  const auto crash = [&] {
    ready.arrive_and_wait();
    WriteToNull();
  };
  const std::jthread first(crash), second(crash);
}

/// An exception text that is too long for a line, with bytes that are not UTF-8 and line feeds in it.
void ThrowALongText() {
  std::string text;
  while (text.size() < 5000) text += "line\nfeed \xff\xfe \xe2\x82\xac ";
  throw std::runtime_error(text);
}

void CrashInAChild() {
  const pid_t child = fork();
  if (child == 0) WriteToNull();
  int status = 0;
  waitpid(child, &status, 0);
  Say("child " + std::to_string(child) + " ended by signal " + std::to_string(WTERMSIG(status)));
}

void FreeTwice() {
  void* volatile block = std::malloc(64);
  std::free(block);
  std::free(block);
}

void AbortWith(FaultBayCrashCallback callback) {
  setCrashCallback(callback);
  std::abort();
}

/// The usual way to chain to what came before: the default, and the signal again.
void ChainToTheDefault(sighandler_t (*set)(int, sighandler_t)) {
  set(SIGSEGV, SIG_DFL);
  raise(SIGSEGV);
}

/// An old call that the C library keeps.
sighandler_t OldSigset(int signal, sighandler_t handler) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  return sigset(signal, handler);
#pragma GCC diagnostic pop
}

void OnSegfault(int) {}

/// Puts back with `signal` the handler that it gave, which is the default, and then faults or overflows.
void RestoreWithSignal(void (*then)()) {
  const sighandler_t saved = signal(SIGSEGV, OnSegfault);
  if (saved != SIG_DFL) {
    Say("signal gave another handler than the default");
    std::exit(3);
  }
  signal(SIGSEGV, saved);
  then();
}

/// A handler of the program's own, for one fault only: it returns, and the fault comes again at the default.
void HandleOnceAndReturn() {
  struct sigaction once = {};
  once.sa_handler = OnSegfault;
  once.sa_flags = SA_RESETHAND;
  sigaction(SIGSEGV, &once, nullptr);
  WriteToNull();
}

/// The stop signal of the library, as `kill` sends it.
int StrayStopSignal() { return SIGRTMIN + 3; }

/// Ends the process after a while, in case the signal freezes the thread that it meets. Its own thread blocks the
/// signal past any stand-in, so that the signal goes to the program's.
void EndAfterAWhile() {
  std::thread([] {
    sigset_t stop = {};
    sigaddset(&stop, StrayStopSignal());
    syscall(SYS_rt_sigprocmask, SIG_BLOCK, &stop, nullptr, sizeof(unsigned long));
    sleep(10);
    Say("frozen");
    _exit(99);
  }).detach();
  usleep(10'000);
}

void WaitForABlockedStrayStop() {
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, StrayStopSignal());
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  kill(getpid(), StrayStopSignal());
  siginfo_t info = {};
  const int got = sigwaitinfo(&stop, &info);
  Say("waited for " + std::to_string(got == StrayStopSignal()) + " from " + std::to_string(info.si_pid == getpid()));
}

std::atomic<int> stray_handled = 0;

void HandleAStrayStop() {
  struct sigaction action = {};
  action.sa_handler = [](int) { ++stray_handled; };
  sigaction(StrayStopSignal(), &action, nullptr);
  struct sigaction asked = {};
  sigaction(StrayStopSignal(), nullptr, &asked);
  std::thread([] { kill(getpid(), StrayStopSignal()); }).join();
  while (stray_handled == 0) std::this_thread::yield();
  Say(std::string("handled, and asked gives ") + (asked.sa_handler == action.sa_handler ? "it" : "another"));
}

/// Four threads start 2,000 threads each, which live on, while the program forks; each child has to start a thread.
void ForkWhileThreadsStart() {
  constexpr int kStarters = 4, kThreadsEach = 2000;
  constexpr std::size_t kSmallStack = 64 << 10;
  // Every thread waits to read from it, until it is closed.
  static int over[2];
  if (pipe(over) != 0) std::abort();
  std::atomic<int> running = kStarters;
  std::vector<std::thread> starters;
  for (int i = 0; i < kStarters; ++i) {
    starters.emplace_back([&] {
      pthread_attr_t small;
      pthread_attr_init(&small);
      pthread_attr_setstacksize(&small, kSmallStack);
      std::vector<pthread_t> threads(kThreadsEach);
      const auto wait = [](void*) -> void* {
        char byte;
        while (read(over[0], &byte, 1) != 0) continue;
        return nullptr;
      };
      for (pthread_t& thread : threads) pthread_create(&thread, &small, wait, nullptr);
      --running;
      for (const pthread_t thread : threads) pthread_join(thread, nullptr);
    });
  }
  int forks = 0, hung = 0;
  while (running > 0) {
    const pid_t child = fork();
    if (child == 0) {
      alarm(5);
      std::thread([] {}).join();
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ++forks;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      ++hung;
      std::fprintf(stderr, "child %d: status %#x\n", int(child), status);
    }
  }
  close(over[1]);
  for (std::thread& starter : starters) starter.join();
  Say("forks " + std::to_string(forks > 0) + ", children that did not start a thread: " + std::to_string(hung));
}

const std::map<std::string, std::function<void()>> kActions = {
    {"nothing", [] {}},
    {"null write", WriteToNull},
    {"null write, long parameters",
     [] {
       for (const char* key : {"first", "second", "third", "fourth"}) setParam(key, std::string(2000, 'p').c_str());
       WriteToNull();
     }},
    {"call through null", [] { reinterpret_cast<void (*)()>(nowhere)(); }},
    {"abort", std::abort},
    {"throw", [] { throw std::runtime_error("out of luck"); }},
    {"overflow", Overflow},
    {"overflow on a thread", OverflowOnAThread},
    {"crash beside a counter", CrashBesideACounter},
    {"crash on input", [] { std::getchar(), WriteToNull(); }},
    {"two threads", CrashOnTwoThreads},
    {"fault in callback", [] { AbortWith([] { AttachNotes(), WriteToNull(); }); }},
    {"overflow in callback", [] { AbortWith([] { AttachNotes(), Overflow(); }); }},
    {"hang in callback", [] { AbortWith([] { AttachNotes(), pause(); }); }},
    {"full dump", [] { setDumpType(1), WriteToNull(); }},
    {"post", [] { postOtherError("a\0b", 3, "net.other"); }},
    {"long exception", ThrowALongText},
    {"crash in a child", CrashInAChild},
    {"double free", FreeTwice},
    {"chain with signal", [] { ChainToTheDefault(signal); }},
    {"chain with sysv_signal", [] { ChainToTheDefault(sysv_signal); }},
    {"chain with bsd_signal", [] { ChainToTheDefault(bsd_signal); }},
    {"chain with sigset", [] { ChainToTheDefault(OldSigset); }},
    {"restore with signal then null write", [] { RestoreWithSignal(WriteToNull); }},
    {"restore with signal then overflow", [] { RestoreWithSignal(Overflow); }},
    {"own handler that resets and returns", HandleOnceAndReturn},
    {"stray stop", [] { EndAfterAWhile(), kill(getpid(), StrayStopSignal()), pause(); }},
    {"stray stop, blocked and waited for", [] { EndAfterAWhile(), WaitForABlockedStrayStop(); }},
    {"stray stop, handled", [] { EndAfterAWhile(), HandleAStrayStop(); }},
    {"fork while threads start", ForkWhileThreadsStart},
    {"attach a long log",
     [] {
       setCrashCallback([] {
         const FaultBayFile file = initWithFile("long.log", 0, "long.log");
         addFiles(&file, 1);
       });
       WriteToNull();
     }},
    {"hang in callback, announced",
     [] {
       setCrashCallback([] {
         AttachNotes();
         write(STDOUT_FILENO, "hanging\n", 8);
         pause();
       });
       WriteToNull();
     }},
};

}  // namespace

// AddressSanitizer would give each thread a signal stack that is too small for the frames that it pads.
extern "C" [[gnu::visibility("default")]] const char* __asan_default_options() { return "use_sigaltstack=0"; }

int main(int argc, char** argv) {
  setParam("project", "probe");
  setParam("appkey", "the-secret-key");
  setCrashCallback(AttachNotes);
  setPostCallback([](const char*, int status) { Say("status " + std::to_string(status)); });
  setAutoUploadMode(true);
  if (argc > 2) setUrl(argv[2]);

  flockfile(stdout);  // The first line comes before any status.
  startFaultBay();
  Say(isLastTimeCrash() ? "crashed" : "clean");
  funlockfile(stdout);

  kActions.at(argv[1])();
  std::getchar();
}
