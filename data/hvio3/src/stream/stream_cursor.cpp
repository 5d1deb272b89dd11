/*
 * Hands out a stream's bytes from a window, which is the stream's own continuous data if it has
 * any and otherwise a filled buffer. The stream itself stands at the window's end, so the cursor's
 * position is that end less the unread bytes.
 */
#include "stream/stream_cursor.h"

#include <limits>

namespace halvo::hvio3 {
namespace {

/// Files take 32-bit offsets.
constexpr std::uint64_t kLongestSeek = std::numeric_limits<std::int32_t>::max();

}  // namespace

// The end is at least the current position, so Remaining cannot wrap if the stream reports a
// shorter length.
StreamCursor::StreamCursor(Stream& stream)
    : stream_(stream), window_end_(stream.Position()), stream_end_(std::max(stream.Length(), window_end_)) {}

StreamCursor::~StreamCursor() {
  if (!window_.AtEnd()) stream_.SeekCur(-static_cast<std::int64_t>(window_.Remaining()));
}

bool StreamCursor::Skip(std::uint64_t count) {
  if (window_.Skip(count)) return true;
  if (count > Remaining() || count > kLongestSeek) return false;

  // The target must be computed before the window is dropped, as Position depends on it. At
  // position 10 with the window ending at 30, skipping 50 seeks the stream by 30 to reach 60.
  const std::uint64_t target = Position() + count;
  window_ = bytes::Reader(bytes::View());
  window_end_ = stream_.SeekCur(static_cast<std::int64_t>(target - window_end_));
  return window_end_ == target;
}

bool StreamCursor::ReadAcrossWindows(bytes::MutableView destination) {
  while (!destination.empty()) {
    if (window_.AtEnd() && !MoveWindow()) return false;
    const bytes::View piece = *window_.Take(std::min(destination.size(), window_.Remaining()));
    std::ranges::copy(piece, destination.begin());
    destination = destination.subspan(piece.size());
  }
  return true;
}

bool StreamCursor::MoveWindow() {
  // The window is no longer than one seek can cross, because the stream is moved over all of it
  // below.
  bytes::View window(stream_.ContinuousData(), std::min(stream_.ContinuousDataLength(), kLongestSeek));
  if (window.empty()) {
    window = {buffer_, stream_.Read(buffer_, std::min<std::uint64_t>(sizeof buffer_, stream_end_ - window_end_))};
  } else {
    stream_.SeekCur(static_cast<std::int64_t>(window.size()));
  }
  window_ = bytes::Reader(window);
  window_end_ += window.size();
  return !window.empty();
}

}  // namespace halvo::hvio3
