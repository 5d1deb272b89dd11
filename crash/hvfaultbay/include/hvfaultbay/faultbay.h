// Crash and error reports, as the engine and its scripts use them.
//
// Texts are UTF-8, and null only where a comment allows it. A text that a function gives is valid until the same thing
// is set or asked for again. `Setup` and the setters are for one thread at a time. No function reports a failure of its
// own; an upload that fails is logged and tried again later.
#pragma once

#include <cstdint>

#include "hvfaultbay/export.h"
#include "hvfaultbay/log_channel.h"
#include "hvfaultbay/path_collector.h"

namespace halvo::faultbay {

inline constexpr char kScriptErrorType[] = "SCRIPT_ERROR";
inline constexpr char kOtherErrorType[] = "OTHER";

/// Names the files to attach. It runs in a signal handler on the crashing thread: no heap and no locks.
using CrashHandler = void (*)(PathCollector* paths);

struct Config {
  const char* project = "";
  const char* appkey = "";
  /// Null or empty: the program's file version, or else "0.0.0.0".
  const char* engine_version = nullptr;
  /// A URL that begins with "https://" or "http://", or a host. Null or empty: reports stay on disk.
  const char* url_or_host = nullptr;
  bool auto_upload = false;
  CrashHandler handler = nullptr;
  /// False leaves the mode as it is.
  bool debug_mode = false;
};

enum DumpType : std::int32_t { DUMP_UNKNOWN = 0, DUMP_MINI = 1, DUMP_FULL = 2 };

/// Starts capturing crashes. The record is not kept.
HVFAULTBAY_API void Setup(const Config* config);

/// For the crash handler: a new file in the crash report, as a host descriptor that the caller closes, so that what
/// it writes there is this process's own whatever becomes of other copies. -1 outside the crash handler, or when the
/// report has no room left.
HVFAULTBAY_API int CreateCrashFile(const char* name);
/// For the crash handler: the file that `CreateCrashFile` gave last holds fewer than the `size` bytes that it should,
/// for the reason `error` (an errno value); the report names it as cut.
HVFAULTBAY_API void CutCrashFile(std::uint64_t size, int error);
/// The log that every crash report attaches, read through `descriptor`, which stays open as long as the process runs;
/// -1 when the process has none, which the report notes. `path` is where it was made, in the host's form; a handler
/// that names it gets the file that the descriptor holds, whatever has the name by then. Any time, from any thread.
HVFAULTBAY_API void SetCrashLog(int descriptor, const char* path);

// Empty, never null, while unset.
HVFAULTBAY_API const char* GetProject();
HVFAULTBAY_API const char* GetKey();
HVFAULTBAY_API const char* GetEngineVersion();
HVFAULTBAY_API const char* GetGameVersion();
HVFAULTBAY_API const char* GetBranch();
HVFAULTBAY_API const char* GetUploadURL();

HVFAULTBAY_API CrashHandler GetHandler();
HVFAULTBAY_API const char* GetModuleVersion();
/// In the host's form.
HVFAULTBAY_API const char* GetDumpDir();
HVFAULTBAY_API bool IsAutoUploadEnabled();
HVFAULTBAY_API bool IsLastTimeCrash();

HVFAULTBAY_API void EnableDebugMode(bool enable);
HVFAULTBAY_API bool IsDebugModeEnabled();
/// Anything but `DUMP_FULL` means `DUMP_MINI`.
HVFAULTBAY_API void SetDumpType(DumpType type);
HVFAULTBAY_API DumpType GetDumpType();

// What every later report says.

HVFAULTBAY_API void SetParam(const char* key, const char* value);
/// Null for a key that was never set.
HVFAULTBAY_API const char* GetParam(const char* key);
/// These three take null for an empty text.
HVFAULTBAY_API void SetGameVersion(const char* version);
HVFAULTBAY_API void SetBranch(const char* branch);
HVFAULTBAY_API void PostUserInfo(const char* uid, const char* urs, const char* username, const char* server_name);
/// False when the pair is already, or is not, bound.
HVFAULTBAY_API bool SafelyBindCondition(const char* key, const char* value);
HVFAULTBAY_API bool SafelyUnbindCondition(const char* key, const char* value);
HVFAULTBAY_API void ExtendFunc(const char* json);
HVFAULTBAY_API void FrameCallback();

// Reports, which any thread may post. The first three also set the parameter "error_type", which later reports keep;
// each report carries the type that it was posted with.

HVFAULTBAY_API void PostScriptError(const char* identify, const char* message);
HVFAULTBAY_API void PostOtherError(const char* identify, const char* message);
/// Only the low 32 bits of the size count.
HVFAULTBAY_API void PostData(const char* identify, const void* data, std::uint64_t size, const char* error_type);
HVFAULTBAY_API void PostFiles(const char* const* paths, int count, const char* error_type);
HVFAULTBAY_API void CaptureBacktrace();

/// Raises an access fault, to try the crash path out.
[[noreturn]] HVFAULTBAY_API void Crash();

}  // namespace halvo::faultbay
