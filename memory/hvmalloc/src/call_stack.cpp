#include "call_stack.h"

#include <algorithm>

namespace halvo {
namespace {

/// More than the profiler's own frames, and those that it skips, ever come to.
constexpr std::size_t kMaxInnerFrames = 8;

}  // namespace

CallStack CallStackHelper::CaptureFrom(const void* return_address, std::size_t skip, std::size_t most) const {
  std::uint64_t buffer[kMaxInnerFrames + CallStack::kCapacity];
  const std::span<const std::uint64_t> captured = Capture(std::span(buffer).first(kMaxInnerFrames + most));
  const auto anchor = std::find(captured.begin(), captured.end(), reinterpret_cast<std::uint64_t>(return_address));
  const std::size_t first = std::min<std::size_t>(anchor - captured.begin() + skip, captured.size());

  CallStack stack;
  stack.count = std::min(captured.size() - first, most);
  std::copy_n(captured.begin() + first, stack.count, stack.frames.begin());
  return stack;
}

std::string CallStackHelper::FramesToText(std::span<const std::uint64_t> frames, std::string_view prefix) {
  const std::lock_guard lock(mutex_);
  std::string text;
  for (const std::uint64_t frame : frames) {
    const auto [name, is_new] = names_.try_emplace(frame);
    if (is_new) name->second = FunctionName(frame);
    text.append(prefix).append(name->second).append("\n");
  }
  return text;
}

CallStackHelper& GetCallStackHelper() {
  static auto* const helper = new CallStackHelper;  // The last leak report is written by a static destructor.
  return *helper;
}

}  // namespace halvo
