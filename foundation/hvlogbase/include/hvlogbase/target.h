// Where log lines go. Targets and the listener belong to whoever installs them, and have to outlive their use. They
// are called on the thread that logs, with no lock held, so they must be thread-safe themselves.
#pragma once

#include <atomic>
#include <cstdint>

#include "hvlogbase/export.h"
#include "hvlogbase/log.h"

namespace halvo::log {

/// One of eight slots. 4, 6 and 7 are free; a number outside 0 to 7 counts as a slot that stays empty.
enum LogTargetType : std::int32_t {
  LogTarget_File = 0,
  LogTarget_DebugString = 1,
  LogTarget_Window = 2,
  LogTarget_Socket = 3,
  LogTarget_Cache = 5,
};

/// The `kind` that a target is given.
enum LineKind : unsigned { LineKind_Plain = 0, LineKind_Warning = 1, LineKind_Error = 2 };

/// A receiver of lines. It starts disabled.
class HVLOGBASE_API LogTarget {
 public:
  LogTarget() = default;
  LogTarget(const LogTarget& other);
  LogTarget& operator=(const LogTarget& other);
  virtual ~LogTarget();

  virtual bool IsEnabled() const;
  /// One line. Neither text ends in a blank or a line break.
  virtual void Write(unsigned kind, int level, const char* header, const char* text) = 0;
  /// A text to be written as it is.
  virtual void WriteRaw(unsigned kind, int level, const char* text) = 0;
  /// Asked before the state changes; false refuses the change.
  virtual bool OnEnable(bool enable) = 0;

  /// Does nothing when the target is in that state already.
  void Enable(bool enable);

 private:
  std::atomic<bool> enabled_ = false;
};

/// Hears of errors, warnings and received texts after the targets have got them.
class HVLOGBASE_API Listener {
 public:
  virtual ~Listener();

  virtual void OnError(unsigned channel, const char* text) = 0;
  virtual void OnWarning(unsigned channel, const char* text) = 0;
  virtual void OnReceive(MsgSource source, unsigned channel, const char* text) = 0;
};

HVLOGBASE_API void SetLogTarget(LogTargetType slot, LogTarget* target);
HVLOGBASE_API LogTarget* GetLogTarget(LogTargetType slot);
/// Does nothing for an empty slot.
HVLOGBASE_API void EnableTarget(LogTargetType slot, bool enable);
HVLOGBASE_API bool IsTargetEnabled(LogTargetType slot);
HVLOGBASE_API void DisableAllTargets();

/// Null removes the listener.
HVLOGBASE_API void SetListener(Listener* listener);
HVLOGBASE_API Listener* GetListener();

}  // namespace halvo::log
