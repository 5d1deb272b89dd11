// Captures crashes and errors as reports on disk, and uploads them. docs/network.md describes both.
//
// Every function is thread-safe. Texts are UTF-8 and never null; a text that a function gives stays valid until the
// calling thread asks for the same thing again. A report that cannot be written is dropped.
#pragma once

#include <cstdint>

#include "faultbay/export.h"

extern "C" {

/// Called on the upload thread after each attempt. The status is HTTP's, or 0 when no answer came.
using FaultBayPostCallback = void (*)(const char* text, int status);

/// Called in the signal handler of the crashing thread, while the other threads are stopped, to name files with
/// `addFiles`. If it faults, or takes more than a few seconds, the report is finished with what it has added so far,
/// and the log; a file that it was writing then is named in [incomplete].
using FaultBayCrashCallback = void (*)();

/// A file to attach. It only points at its two texts.
struct FaultBayFile {
  const char* name;
  const char* path;
};

/// From now on a fatal signal, an abort or an uncaught exception on any thread leaves a report before it ends the
/// process. A stack overflow does so on the calling thread and on every thread started after the library was loaded,
/// provided that the program links the library directly. Also sends the reports that earlier runs left.
FAULTBAY_API void startFaultBay();
FAULTBAY_API bool isLastTimeCrash();
/// The folder "dumps" of the directory that was current on first use, in the host's form. The first report makes it.
FAULTBAY_API const char* getDumpDir();

FAULTBAY_API void setPostCallback(FaultBayPostCallback callback);
FAULTBAY_API void setCrashCallback(FaultBayCrashCallback callback);

// What every later report says.

/// The parameter "appkey" is sent with each upload but never written to disk.
FAULTBAY_API void setParam(const char* key, const char* value);
/// Null for a key that was never set.
FAULTBAY_API const char* getParam(const char* key);
FAULTBAY_API void setBranch(const char* branch);
/// Conditions are pairs that hold for a while. Both calls give false when they change nothing.
FAULTBAY_API bool safelyBindCondition(const char* key, const char* value);
FAULTBAY_API bool safelyUnbindCondition(const char* key, const char* value);
/// Replaces a free text that goes to the server uninterpreted.
FAULTBAY_API void kwExtendFunc(const char* text);
/// Counts one frame.
FAULTBAY_API void frameCallback();
/// With 1 a crash report also holds the memory of the crashing thread's stack; with 0 it does not.
FAULTBAY_API void setDumpType(int type);
FAULTBAY_API int getDumpType();
/// In debug mode each new report is announced on standard error.
FAULTBAY_API void setDebugMode(bool enable);
FAULTBAY_API bool getDebugMode();

// Uploading. Nothing leaves the machine until it is switched on and has a target.

FAULTBAY_API void setAutoUploadMode(bool enable);
FAULTBAY_API bool getAutoUploadMode();
FAULTBAY_API void setUrl(const char* url);
/// Stands for the URL "https://<host>/upload".
FAULTBAY_API void setHost(const char* host);
FAULTBAY_API const char* getUploadURL();

// Reports. Each is on disk when the call returns.

FAULTBAY_API void postScriptError(const void* data, std::uint32_t size, const char* name);
FAULTBAY_API void postOtherError(const void* data, std::uint32_t size, const char* name);
/// A report of the calling thread's stack.
FAULTBAY_API void captureStackBackTrace();
FAULTBAY_API FaultBayFile initWithFile(const char* name, int reserved, const char* path);
FAULTBAY_API void postFileEx(FaultBayFile first, const FaultBayFile* further, int further_count,
                             const char* error_type);
/// Copies files into the crash report at once, so that they stay in it whatever the callback does next: at most the
/// last 8 MiB of each, and a file that the process has open under the path through that descriptor, so that it is
/// found even when its name has gone. Does nothing outside the crash callback.
FAULTBAY_API void addFiles(const FaultBayFile* files, int count);
/// A new file in the crash report for the callback to write, as a descriptor that the caller closes; -1 outside the
/// crash callback, or when the report has no room left. The report lists it with the size that it has when the next
/// file is added or the report is finished.
FAULTBAY_API int newCrashFile(const char* name);
/// For the callback: the file that `newCrashFile` gave last holds fewer than the `size` bytes that it should, for the
/// reason `error` (an errno value). The report says so in [incomplete].
FAULTBAY_API void cutCrashFile(std::uint64_t size, int error);
/// The log that every crash report attaches: read through `descriptor`, which has to stay open as long as the process
/// runs, under the name that ends `path`. A callback that names `path` with `addFiles` gets that too, whatever file has
/// the name by then. With -1, the report says that the process has no log. Any thread, at any time.
FAULTBAY_API void setCrashLog(int descriptor, const char* path);
}
