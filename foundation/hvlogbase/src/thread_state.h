#pragma once

#include <string>

namespace halvo::log {

struct TraceEntry {
  unsigned channel;
  std::string text;
  TraceEntry* outer;
};

/// It has no destructor, so the main thread can still log from static destructors. The scopes free the entries.
struct ThreadLogState {
  char type = 0;
  TraceEntry* innermost = nullptr;
};

const ThreadLogState& CurrentThreadState();

}  // namespace halvo::log
