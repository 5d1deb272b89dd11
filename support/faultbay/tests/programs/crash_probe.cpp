// usage: crash_probe ACTION [URL]
//
// Starts the library in the current directory, prints whether the last run crashed and does what ACTION says. It prints
// the status of each upload, and ends with its input.

#include <fcntl.h>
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

#include "faultbay/faultbay.h"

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

const std::map<std::string, std::function<void()>> kActions = {
    {"nothing", [] {}},
    {"null write", WriteToNull},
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
