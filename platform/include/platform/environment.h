// The process's environment. As on Windows, changing it is not safe while another thread uses it.
//
// PATH is translated: here it is a list of the engine's paths joined by ';', and the host and child processes see its
// own paths joined by ':'. Entries that are empty, or that the host cannot name, are dropped when it is set.
#pragma once

#include "platform/types.h"

/// Null for a variable that is not set. The text lasts until this thread's next call.
PLATFORM_API const wchar_t* _wgetenv(const wchar_t* name);

/// Takes "name=value"; an empty value removes the variable. Gives 0, or -1.
PLATFORM_API int _wputenv(const wchar_t* assignment);
