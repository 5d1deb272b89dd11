// Facts about the running program. Thread-safe.
//
// Each text is found on the first call that succeeds and never changes afterwards, not even when the current directory
// does. It belongs to the library and outlives every static object. No function makes a folder.
#pragma once

#include "hvwin32/export.h"

namespace halvo::win32 {

/// Empty on failure.
HVWIN32_API const wchar_t* GetExecutablePath();
/// Without a trailing separator. Empty on failure.
HVWIN32_API const wchar_t* GetExecutableDirectory();

/// Null on failure.
HVWIN32_API const wchar_t* GetWorkingDirectory();
/// The folder "Documents" of the working directory. Null on failure.
HVWIN32_API const wchar_t* GetDocumentsDirectory();

/// The client's folder among the user's local application data. Empty on failure.
HVWIN32_API const wchar_t* GetAppDataDirectory();

/// The original file name in the program's version resource, or else its file name; either without its extension.
HVWIN32_API const wchar_t* GetAppClientName();

/// How many processes with this client name are running.
HVWIN32_API unsigned GetInstanceCount();
/// 0 for a process that found no other running. No id is given twice while any of them runs.
HVWIN32_API unsigned GetInstanceId();

}  // namespace halvo::win32
