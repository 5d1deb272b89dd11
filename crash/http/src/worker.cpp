/*
 * Runs queued tasks in order on one thread, which shares the state with the worker so that either
 * may go first. `Add` wakes the thread, and a stop ends both its wait and its loop.
 */
#include "http/worker.h"

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <queue>
#include <thread>

#include "posix/curl.h"

namespace halvo::http {
namespace {

constexpr std::chrono::milliseconds kPatience(500);

}  // namespace

/// Shared with the thread, which may outlive the worker.
struct Worker::State {
  Task Next(std::stop_token stop) {
    std::unique_lock lock(mutex);
    changed.wait(lock, stop, [&] { return !tasks.empty(); });
    // Checked even when tasks are waiting, which is how they get dropped.
    if (stop.stop_requested()) return nullptr;
    Task task = std::move(tasks.front());
    tasks.pop();
    return task;
  }

  std::mutex mutex;
  std::condition_variable_any changed;
  std::queue<Task> tasks;
  std::promise<void> ended;
  std::jthread thread;
};

Worker::Worker() : state_(std::make_shared<State>()) {
  LoadCurl();
  state_->thread = std::jthread([state = state_](std::stop_token stop) {
    while (const Task task = state->Next(stop)) task(stop);
    state->ended.set_value();
  });
}

Worker::~Worker() {
  state_->thread.request_stop();
  // A join has no time limit, so the promise is waited for instead. Unless detached, the `jthread`
  // would join in its own destructor.
  if (state_->ended.get_future().wait_for(kPatience) == std::future_status::ready) {
    state_->thread.join();
  } else {
    state_->thread.detach();
  }
}

void Worker::Add(Task task) {
  const std::lock_guard lock(state_->mutex);
  state_->tasks.push(std::move(task));
  state_->changed.notify_one();
}

}  // namespace halvo::http
