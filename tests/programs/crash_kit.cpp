// Native ways to crash, for scripts that load this library with ctypes. A crash may be asked for on the calling
// thread or on a new native thread, which holds no interpreter state and never takes the interpreter lock.

#include <atomic>
#include <barrier>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace {

enum Kind { kSegmentationFault, kAbort, kStackOverflow, kException };

int* volatile nowhere = nullptr;
volatile bool for_ever = true;
std::atomic<bool> is_ready = false;
std::barrier<> together(2);

__attribute__((noinline, no_sanitize("undefined"))) void WriteToNull() { *nowhere = 1; }

[[gnu::noinline]] int Recurse(volatile int* outer) {
  volatile int local[64] = {*outer};
  return for_ever ? Recurse(local) + local[1] : 0;
}

[[noreturn]] void Crash(int kind) {
  switch (kind) {
    case kSegmentationFault: WriteToNull(); break;
    case kStackOverflow: {
      volatile int start = 0;
      Recurse(&start);
      break;
    }
    case kException: throw std::runtime_error("out of luck");
    default: break;
  }
  std::abort();
}

}  // namespace

extern "C" {

[[gnu::visibility("default")]] void set_ready() { is_ready = true; }

[[gnu::visibility("default")]] void wait_ready() {
  while (!is_ready) std::this_thread::yield();
}

/// With `meet`, it also wakes `wait_ready`, and waits for a second thread that asks for a crash with `meet`, so that
/// both crash at once.
[[gnu::visibility("default")]] void crash_now(int kind, int meet) {
  if (meet) {
    set_ready();
    together.arrive_and_wait();
  }
  Crash(kind);
}

/// Points the script frames of a thread state of python3.11 at memory that is not mapped, and crashes before the
/// interpreter can notice: whoever reads the frames then faults.
[[gnu::visibility("default")]] void crash_with_unreadable_frames(void* thread_state) {
  constexpr std::size_t kFramesPointerOffset = 56;  // PyThreadState::cframe in 3.11
  *reinterpret_cast<void**>(static_cast<char*>(thread_state) + kFramesPointerOffset) = reinterpret_cast<void*>(8);
  WriteToNull();
}

/// On a new native thread, once `set_ready` has been called.
[[gnu::visibility("default")]] void crash_later(int kind) {
  std::thread([kind] {
    wait_ready();
    Crash(kind);
  }).detach();
}
}
