// Threads are stopped as the crashing thread finds them in /proc/self/task, by a signal whose handler never returns.
// Only system calls are made, so that a signal handler may do all of it.

#include "posix/thread_stop.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>
#include <span>

#include "platform/descriptor.h"
#include "posix/signal_masks.h"
#include "posix/unwatched.h"

namespace halvo::crash {
namespace {

/// Beyond this many, threads run on.
constexpr std::size_t kMaxThreads = 4096;
/// Threads may start while others are stopped; after so many looks the rest are left alone.
constexpr int kMaxLooks = 4;
constexpr timespec kPollInterval = {.tv_sec = 0, .tv_nsec = 1'000'000};

constinit std::atomic<int> stopped_count = 0;
/// Set once a report stops the threads. Before, the signal is someone else's, and it does what the program said.
constinit std::atomic<bool> is_stopping = false;

struct Stopping {
  pid_t threads[kMaxThreads] = {};
  std::size_t count = 0;

  bool Has(pid_t thread) const { return std::find(threads, threads + count, thread) != threads + count; }
};

constinit Stopping stopping;

void OnStopSignal(int signal, siginfo_t* info, void* context) {
  if (is_stopping) StandStill();
  DoTheProgramsAction(signal, info, context);
}

/// Each thread of the process that has not been signalled yet.
template <class Visit>
void ForEachNewThread(Visit visit) {
  const platform::Descriptor folder(open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder) return;
  alignas(dirent64) char entries[8192];
  for (long size; (size = syscall(SYS_getdents64, folder.Get(), entries, sizeof entries)) > 0;) {
    for (long offset = 0; offset < size;) {
      const auto* entry = reinterpret_cast<const dirent64*>(entries + offset);
      offset += entry->d_reclen;
      pid_t thread = 0;
      const char* name = entry->d_name;
      if (std::from_chars(name, name + std::strlen(name), thread).ec == std::errc() && !stopping.Has(thread)) {
        visit(thread);
      }
    }
  }
}

/// True when it found one.
bool SignalNewThreads() {
  bool found = false;
  const pid_t self = gettid();
  ForEachNewThread([&](pid_t thread) {
    if (thread == self || stopping.count == kMaxThreads) return;
    if (syscall(SYS_tgkill, getpid(), thread, StopSignal()) == 0) {
      stopping.threads[stopping.count++] = thread;
      found = true;
    }
  });
  return found;
}

std::chrono::nanoseconds Now() {
  timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

}  // namespace

HALVO_UNWATCHED_BY_THREAD_SANITIZER int StopSignal() { return SIGRTMIN + 3; }

void InstallThreadStop() {
  struct sigaction action = {};
  action.sa_sigaction = OnStopSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
  sigfillset(&action.sa_mask);
  TakeOver(StopSignal(), action);
}

void StopOtherThreads(std::chrono::milliseconds limit) {
  const auto deadline = Now() + limit;
  is_stopping = true;
  for (int look = 0; look < kMaxLooks && SignalNewThreads(); ++look) {
    while (stopped_count.load() < static_cast<int>(stopping.count) && Now() < deadline) {
      nanosleep(&kPollInterval, nullptr);
    }
  }
}

void StandStill() {
  ++stopped_count;
  for (;;) pause();
}

}  // namespace halvo::crash
