/*
 * Puts a line's header together in the caller's buffer, with a cursor that appends piece by piece
 * and checks no bounds, so HeaderBuffer must have room for all pieces together.
 */
#include "line_header.h"

#include <algorithm>
#include <atomic>
#include <string>

#include "hvlogbase/log.h"
#include "platform/process.h"
#include "platform/time.h"
#include "thread_state.h"

namespace halvo::log {
namespace {

constinit std::atomic<bool> show_thread_id = false;

class Cursor {
 public:
  explicit Cursor(char* start) : end_(start) {}

  Cursor& Text(std::string_view text) {
    end_ = std::copy(text.begin(), text.end(), end_);
    *end_ = '\0';
    return *this;
  }

  Cursor& Digits(unsigned value, int count) {
    // Fills in from the right with leading zeros: 7 with a count of 3 gives "007". No terminator
    // is written, so a Text has to follow.
    for (int i = count - 1; i >= 0; --i, value /= 10) end_[i] = static_cast<char>('0' + value % 10);
    end_ += count;
    return *this;
  }

 private:
  char* end_;
};

}  // namespace

void EnableThreadId(bool enable) { show_thread_id = enable; }

bool IsThreadIdEnabled() { return show_thread_id; }

const char* WriteLineHeader(HeaderBuffer& buffer, unsigned channel, std::string_view suffix) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  Cursor out(buffer);
  out.Text("[").Digits(now.wHour, 2).Text(":").Digits(now.wMinute, 2).Text(":").Digits(now.wSecond, 2);
  out.Text(".").Digits(now.wMilliseconds, 3).Text("] ");

  const char type = CurrentThreadState().type;
  // A thread without a type still takes up its column, as a blank.
  out.Text(type ? std::string_view(&type, 1) : " ");
  if (IsThreadIdEnabled()) out.Text(" ").Text(std::to_string(GetCurrentThreadId()));
  if (const char* name = GetChannelName(channel)) out.Text(" [").Text(name).Text("]");
  out.Text(suffix);
  return buffer;
}

}  // namespace halvo::log
