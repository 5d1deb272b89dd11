// Logging for code that has no channel of its own: these lines go out on channel 0. Thread-safe.
#pragma once

#include "basekit/export.h"
#include "hvlogbase/log.h"

namespace halvo {

BASEKIT_API void Log(int level, const char* format, ...) HALVO_PRINTF(2, 3);
BASEKIT_API void LogWarning(const char* format, ...) HALVO_PRINTF(1, 2);
BASEKIT_API void LogError(const char* format, ...) HALVO_PRINTF(1, 2);

/// Warns that something was called which is only kept for old callers.
BASEKIT_API void LogDeprecated(const char* notice);

}  // namespace halvo
