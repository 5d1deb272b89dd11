/*
 * Builds the start of a log line: time, type letter, optional thread id and channel, then the
 * suffix. Each part is written at `end_`, which then moves past it, so the order of the calls is
 * the order in the line.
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

// Atomic, since one thread may switch it while others build headers.
constinit std::atomic<bool> show_thread_id = false;

}  // namespace

void EnableThreadId(bool enable) { show_thread_id = enable; }

bool IsThreadIdEnabled() { return show_thread_id; }

LineHeader::LineHeader(unsigned channel, std::string_view suffix) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  Append("[");
  AppendDigits(now.wHour, 2);
  Append(":");
  AppendDigits(now.wMinute, 2);
  Append(":");
  AppendDigits(now.wSecond, 2);
  Append(".");
  AppendDigits(now.wMilliseconds, 3);
  Append("] ");

  // A space stands in for a missing type, which keeps the columns aligned.
  const char type = CurrentThreadState().type;
  *end_++ = type ? type : ' ';
  if (IsThreadIdEnabled()) Append(" " + std::to_string(GetCurrentThreadId()));
  if (const char* name = GetChannelName(channel)) {
    Append(" [");
    Append(name);
    Append("]");
  }
  Append(suffix);
  *end_ = '\0';
}

void LineHeader::Append(std::string_view text) { end_ = std::copy(text.begin(), text.end(), end_); }

void LineHeader::AppendDigits(unsigned value, int count) {
  // Fills from the right, so 7 with a `count` of 2 gives "07".
  for (int i = count - 1; i >= 0; --i, value /= 10) end_[i] = static_cast<char>('0' + value % 10);
  end_ += count;
}

}  // namespace halvo::log
