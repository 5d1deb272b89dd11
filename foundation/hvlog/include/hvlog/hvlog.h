// The standard targets of the log. Thread-safe; they start no thread and outlive every static object.
//
//   LogTarget_File         A new file for each run, which only the user may read. Every line is with the system before
//                          the call returns.
//   LogTarget_DebugString  Standard error.
//   LogTarget_Window       Standard output.
//   LogTarget_Socket       Every reader of a TCP port on 127.0.0.1 whose socket belongs to the user who runs the
//                          process; another user's is closed, and the log says so. Logging never waits for a reader:
//                          one that falls megabytes behind misses whole lines. The target stays off when the port is
//                          taken.
//   LogTarget_Cache        The first 256 KiB, for the time before the file's directory is known.
#pragma once

#include "hvlog/export.h"
#include "hvlogbase/target.h"
#include "platform/types.h"

namespace halvo::log {

/// Puts the five targets into their slots. They start disabled.
HVLOG_API void Initialize();

/// Makes the directory and a new log file in it. Until that has succeeded, the file target cannot be enabled. False
/// when either cannot be made; the earlier file, if any, then stays, and while there has never been one, the first
/// failure says so on standard error, with the directory and the reason. The file is never one that was there before:
/// when something has the name already, the file gets a name that cannot be guessed, and the log says so.
HVLOG_API bool SetFileDirectory(const char* directory);

/// The full path of the log file in the engine's form; empty while there is none. The text is never freed.
HVLOG_API const char* GetFilePath();
/// The descriptor that the log file is written through, open as long as the process runs; -1 while there is none. A
/// later log file takes over the number.
HVLOG_API int GetFileDescriptor();

/// Appends what the cache holds to the log file. False when there is no file or the write fails.
HVLOG_API bool CopyCacheToFile();

/// Takes effect the next time that the socket target is enabled.
HVLOG_API void SetSocketPort(unsigned port);

/// Standard output has neither a window handle nor an input field: the first gives null, the second changes nothing.
HVLOG_API HWND GetWindowHandle();
HVLOG_API void ShowWindowInput(bool show);

}  // namespace halvo::log
