#pragma once

#include <functional>
#include <memory>
#include <stop_token>

#include "http/export.h"

namespace halvo::http {

/// A thread that runs transfers one after another. Thread-safe.
///
/// Keep it in a function-local static. It loads libcurl first, so at exit it stops before the TLS library cleans up.
class HTTP_API Worker {
 public:
  using Task = std::function<void(std::stop_token)>;

  Worker();
  /// Stops the running task and drops the waiting ones. A task that does not end at once is left behind: it may be
  /// in a callback that waits for a lock which the exiting thread holds.
  ~Worker();
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  /// The task runs on the worker's thread, and its token asks it to stop.
  void Add(Task task);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace halvo::http
