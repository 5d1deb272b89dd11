// Scopes that say what a thread is busy with. Each warning and error lists the thread's open scopes, innermost first.
// A scope ends on the thread that opened it, in reverse order of opening. Each keeps a copy of its text.
#pragma once

#include "hvlogbase/export.h"
#include "hvlogbase/log.h"

namespace halvo::log {

class HVLOGBASE_API CTrace {
 public:
  CTrace(unsigned channel, const char* text);
  CTrace(const CTrace&) = delete;
  CTrace& operator=(const CTrace&) { return *this; }
  ~CTrace();
};

class HVLOGBASE_API Trace {
 public:
  Trace(unsigned channel, const char* format, ...) HALVO_PRINTF(3, 4);
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) { return *this; }
  ~Trace();
};

class HVLOGBASE_API VTrace {
 public:
  VTrace(unsigned channel, const char* format, va_list arguments) HALVO_PRINTF(3, 0);
  VTrace(const VTrace&) = delete;
  VTrace& operator=(const VTrace&) { return *this; }
  ~VTrace();
};

}  // namespace halvo::log
