#pragma once

#include <string_view>

namespace halvo::log {

/// "[09:05:03.007] M 4711 [launcher]": the local time, the thread's type, its id if enabled, and the channel's name.
class LineHeader {
 public:
  explicit LineHeader(unsigned channel, std::string_view suffix = {});

  const char* c_str() const { return text_; }

 private:
  void Append(std::string_view text);
  void AppendDigits(unsigned value, int count);

  char text_[4096 + 64];  // The longest channel name, and everything else.
  char* end_ = text_;
};

}  // namespace halvo::log
