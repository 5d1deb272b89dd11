#pragma once

#include <string_view>

namespace halvo::log {

/// Room for the longest channel name, and everything else.
using HeaderBuffer = char[4096 + 64];

/// Writes "[09:05:03.007] M 4711 [launcher]" and gives the buffer: the local time, the thread's type, its id if
/// enabled, and the channel's name.
const char* WriteLineHeader(HeaderBuffer& buffer, unsigned channel, std::string_view suffix = {});

}  // namespace halvo::log
