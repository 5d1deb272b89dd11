#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

namespace halvo::hvmalloc {

struct ThreadAllocationInfo;

/// The profiler's state of one thread. It has no constructor or destructor, so a hook may touch it at any time.
struct ThisThread {
  bool is_in_profiler = false;

  /// The thread's data in the tracker that it used last.
  std::uint64_t tracker_serial = 0;
  ThreadAllocationInfo* data = nullptr;

  /// Unlike the system's ids, never given to a later thread.
  std::uint64_t Id() {
    constinit static std::atomic<std::uint64_t> last_id = 0;
    return id != 0 ? id : id = ++last_id;
  }
  std::uint64_t id = 0;
};

// In the other models a thread's first access may allocate, and so call the hook that is asking.
[[gnu::tls_model("initial-exec")]] inline constinit thread_local ThisThread this_thread;

/// Keeps the profiler's own allocations from being recorded, and leaves the flag as it found it.
class ReentryGuard {
 public:
  ReentryGuard() : was_inside_(std::exchange(this_thread.is_in_profiler, true)) {}
  ~ReentryGuard() { this_thread.is_in_profiler = was_inside_; }
  ReentryGuard(const ReentryGuard&) = delete;
  ReentryGuard& operator=(const ReentryGuard&) = delete;

 private:
  bool was_inside_;
};

}  // namespace halvo::hvmalloc
