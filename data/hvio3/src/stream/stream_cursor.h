#pragma once

#include <algorithm>
#include <optional>

#include "bytes/reader.h"
#include "hvio3/stream.h"

namespace halvo::hvio3 {

/// Lets a parser take a stream's bytes a few at a time without calling the stream for each. It reads ahead, and steps
/// the stream back over what was not used when it is destroyed. Nothing else may use the stream meanwhile.
class StreamCursor {
 public:
  explicit StreamCursor(Stream& stream);
  ~StreamCursor();
  StreamCursor(const StreamCursor&) = delete;
  StreamCursor& operator=(const StreamCursor&) = delete;

  std::uint64_t Position() const { return window_end_ - window_.Remaining(); }
  std::uint64_t Remaining() const { return stream_end_ - Position(); }

  template <bytes::Number T>
  std::optional<T> Read() {
    T value;
    if (!window_.ReadInto(value) && !ReadAcrossWindows(std::as_writable_bytes(std::span(&value, 1)))) {
      return std::nullopt;
    }
    return value;
  }

  [[nodiscard]] bool ReadInto(bytes::MutableView destination) {
    const auto taken = window_.Take(destination.size());
    if (!taken) return ReadAcrossWindows(destination);
    std::ranges::copy(*taken, destination.begin());
    return true;
  }

  /// Bytes beyond the window are not read at all.
  [[nodiscard]] bool Skip(std::uint64_t count);

 private:
  bool ReadAcrossWindows(bytes::MutableView destination);
  bool MoveWindow();

  Stream& stream_;
  bytes::Reader window_{bytes::View()};
  std::uint64_t window_end_;  ///< Where the stream stands.
  std::uint64_t stream_end_;
  std::byte buffer_[16 * 1024];
};

}  // namespace halvo::hvio3
