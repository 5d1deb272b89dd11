#pragma once

#include <array>
#include <mutex>
#include <span>
#include <string>
#include <unordered_map>

#include "stackwalker/stack_walker.h"

namespace halvo {

/// Up to 20 return addresses, innermost first.
struct CallStack {
  static constexpr std::size_t kCapacity = 20;

  std::span<const std::uint64_t> From(std::size_t start) const {
    return std::span(frames).first(count).subspan(std::min(start, count));
  }

  std::array<std::uint64_t, kCapacity> frames = {};
  std::size_t count = 0;
};

/// Captures call stacks, and names each address once. Thread-safe.
class CallStackHelper : private StackWalker {
 public:
  /// The calling thread's stack, from `skip` frames outside `return_address`. Starting from an address rather than
  /// from a depth keeps the result the same whatever the compiler has inlined.
  CallStack CaptureFrom(const void* return_address, std::size_t skip, std::size_t most = CallStack::kCapacity) const;

  /// A line for each frame: the prefix and the function's name, which may be empty.
  std::string FramesToText(std::span<const std::uint64_t> frames, std::string_view prefix = {});

 private:
  std::mutex mutex_;
  std::unordered_map<std::uint64_t, std::string> names_;
};

/// Never destroyed.
CallStackHelper& GetCallStackHelper();

}  // namespace halvo
