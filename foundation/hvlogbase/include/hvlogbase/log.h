// The log that every library writes to. It formats lines and hands them to the targets of hvlogbase/target.h.
//
// Every function may be called from any thread, also while libraries are loaded and from static destructors.
// Functions named C... take a finished text, those named V... a va_list, and the others printf's arguments. Logging
// gives the caller nothing to check: a line that cannot be formatted is logged empty.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "hvlogbase/export.h"

/// Has the compiler check a printf format against its arguments. Positions count from 1; `first` is 0 for a va_list.
#define HALVO_PRINTF(position, first) __attribute__((format(printf, position, first)))

namespace halvo::log {

// Channels are numbered from 1. Channel 0 has no name and is always enabled.

/// Gives a new, enabled channel, even for a name that has one. Logs an error and gives 0 once there are 256 channels
/// or their names fill 4096 bytes.
HVLOGBASE_API unsigned RegisterChannel(const char* name);
/// The lowest channel of that name, or 0.
HVLOGBASE_API unsigned FindChannel(const char* name);
/// Null for 0 and for an unregistered channel. The text lives until `ResetChannel`.
HVLOGBASE_API const char* GetChannelName(unsigned channel);
HVLOGBASE_API void EnableChannel(unsigned channel, bool enable);
HVLOGBASE_API bool IsChannelEnabled(unsigned channel);
/// Forgets every channel. No other thread may log meanwhile.
HVLOGBASE_API void ResetChannel();

/// Lines below the level are dropped. It starts at 0.
HVLOGBASE_API void SetLevel(int level);
HVLOGBASE_API int GetLevel();

/// The character that stands for a thread in line headers.
enum ThreadType : std::int32_t { ThreadType_None = 0, ThreadType_Main = 'M' };

/// For the calling thread only.
HVLOGBASE_API void SetThreadType(ThreadType type);
HVLOGBASE_API ThreadType GetThreadType();
HVLOGBASE_API void EnableThreadId(bool enable);
HVLOGBASE_API bool IsThreadIdEnabled();

/// The log's line break.
HVLOGBASE_API const char* GetNewLine();

/// A line behind a header such as "[09:05:03.007] M [launcher]".
HVLOGBASE_API void Log(unsigned channel, int level, const char* format, ...) HALVO_PRINTF(3, 4);
HVLOGBASE_API void VLog(unsigned channel, int level, const char* format, va_list arguments) HALVO_PRINTF(3, 0);
HVLOGBASE_API void CLog(unsigned channel, int level, const char* text);

/// A text without header or line break.
HVLOGBASE_API void LogRaw(unsigned channel, int level, const char* format, ...) HALVO_PRINTF(3, 4);
HVLOGBASE_API void VLogRaw(unsigned channel, int level, const char* format, va_list arguments) HALVO_PRINTF(3, 0);
HVLOGBASE_API void CLogRaw(unsigned channel, int level, const char* text);

/// A banner, the line and the thread's trace stack, at any level. The listener hears of it.
HVLOGBASE_API void LogWarning(unsigned channel, const char* format, ...) HALVO_PRINTF(2, 3);
HVLOGBASE_API void VLogWarning(unsigned channel, const char* format, va_list arguments) HALVO_PRINTF(2, 0);
HVLOGBASE_API void CLogWarning(unsigned channel, const char* text);
HVLOGBASE_API void LogError(unsigned channel, const char* format, ...) HALVO_PRINTF(2, 3);
HVLOGBASE_API void VLogError(unsigned channel, const char* format, va_list arguments) HALVO_PRINTF(2, 0);
HVLOGBASE_API void CLogError(unsigned channel, const char* text);

/// Where a received text came from. Only the listener looks at it.
enum MsgSource : std::int32_t { MsgSource_Default = 2 };

/// A text that came from outside, at any level. The listener gets it even when the channel is disabled.
HVLOGBASE_API void Receive(unsigned channel, const char* format, ...) HALVO_PRINTF(2, 3);
HVLOGBASE_API void VReceive(unsigned channel, const char* format, va_list arguments) HALVO_PRINTF(2, 0);
HVLOGBASE_API void CReceive(unsigned channel, const char* text);
HVLOGBASE_API void CReceive(MsgSource source, unsigned channel, const char* text);

}  // namespace halvo::log
