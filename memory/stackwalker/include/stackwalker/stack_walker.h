#pragma once

#include <cstdint>
#include <span>
#include <string>

struct Dwfl;

namespace halvo {

/// Captures this process's call stacks and names their frames.
class StackWalker {
 public:
  StackWalker();
  virtual ~StackWalker();
  StackWalker(const StackWalker&) = delete;
  StackWalker& operator=(const StackWalker&) = delete;

  /// Fills the front of `frames` with the calling thread's return addresses, innermost first, and gives that part.
  /// It is empty when libunwind is not installed. Thread-safe.
  std::span<std::uint64_t> Capture(std::span<std::uint64_t> frames) const;

  /// The demangled name of the function that a return address leads into, static ones included; empty when it has
  /// none. Only files on this machine are consulted. One thread at a time.
  std::string FunctionName(std::uint64_t return_address);

 private:
  int (*backtrace_)(std::uint64_t* frames, int capacity) = nullptr;
  Dwfl* modules_ = nullptr;
};

}  // namespace halvo
