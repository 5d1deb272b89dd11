#include "thread_state.h"

#include <utility>

#include "hvlogbase/formatted_text.h"
#include "hvlogbase/trace.h"

namespace halvo::log {
namespace {

constinit thread_local ThreadLogState state;

void PushTrace(unsigned channel, const char* text) { state.innermost = new TraceEntry{channel, text, state.innermost}; }

void PopTrace() {
  if (state.innermost) delete std::exchange(state.innermost, state.innermost->outer);
}

}  // namespace

const ThreadLogState& CurrentThreadState() { return state; }

void SetThreadType(ThreadType type) { state.type = static_cast<char>(type); }

ThreadType GetThreadType() { return static_cast<ThreadType>(static_cast<unsigned char>(state.type)); }

CTrace::CTrace(unsigned channel, const char* text) { PushTrace(channel, text); }

Trace::Trace(unsigned channel, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  PushTrace(channel, FormattedText(format, arguments).c_str());
  va_end(arguments);
}

VTrace::VTrace(unsigned channel, const char* format, va_list arguments) {
  PushTrace(channel, FormattedText(format, arguments).c_str());
}

CTrace::~CTrace() { PopTrace(); }
Trace::~Trace() { PopTrace(); }
VTrace::~VTrace() { PopTrace(); }

}  // namespace halvo::log
