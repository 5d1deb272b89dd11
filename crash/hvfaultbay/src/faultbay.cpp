/*
 * Puts the public API on top of the reporting library's plain functions. `Setup` copies the
 * configuration into one stored state, hands the values on and starts the capture. In a crash, the
 * library's callback runs the host's handler with a collector on the stack, and each path it takes
 * is attached at once through `CrashCollector`. Script, other and data reports all pass through
 * `Post`, which ties the error type to the report, while files go out on their own path.
 */
#include "hvfaultbay/faultbay.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "crash_collector.h"
#include "faultbay/faultbay.h"
#include "hvlogbase/log.h"
#include "hvwin32/file_version.h"
#include "hvwin32/process.h"
#include "hvwin32/text.h"
#include "pathtext/pathtext.h"

namespace halvo::faultbay {

namespace {

constexpr int kStatusOk = 200;

// Owns copies of the texts, because the caller's record is not kept and the getters hand out
// pointers into these strings.
struct Stored {
  std::string project, key, engine_version, game_version, branch;
  CrashHandler handler = nullptr;
};

// `Setup` calls this before it installs the crash callback, so the callback finds the state made
// and allocates nothing for it.
Stored& State() {
  static auto* const state = new Stored;  // A crash may come after the static destructors.
  return *state;
}

const char* OrEmpty(const char* text) { return text ? text : ""; }

// The name is the tail of the path itself, not a copy, so this needs no heap and can run in a
// crash.
FaultBayFile FileAt(const char* path) { return initWithFile(path + pathtext::NameStart(path), 0, path); }

/// The collector whose paths go into the crash report as they come.
constinit std::atomic<const PathCollector*> crash_paths = nullptr;

/// Each file goes into the report as soon as the handler names it, so that one it has written is kept even when the
/// next step of the handler faults or runs out of time.
void OnFaultBayCrash() {
  if (!State().handler) return;
  PathCollector paths;
  // Must be in place before the handler runs, or its paths would be collected but not attached.
  const CrashCollector attaching(&paths);
  State().handler(&paths);
}

void OnFaultBayPostResult(const char* text, int status) {
  if (status != kStatusOk) log::LogError(LogChannel, "Faultbay post callback %s, %d", text, status);
}

std::string ChooseEngineVersion(const char* configured) {
  std::string version = OrEmpty(configured);
  // A configured version ends the condition early, and the program's file is not opened.
  if (win32::FileVersion file; version.empty() && file.Open(win32::GetExecutablePath())) {
    win32::WideCharToUTF8(file.GetFileVersion(), version);
  }
  return version.empty() ? "0.0.0.0" : version;
}

// Without a target neither setter is called.
void SetUploadTarget(const char* url_or_host) {
  const std::string_view target = OrEmpty(url_or_host);
  if (target.starts_with("https://") || target.starts_with("http://")) {
    setUrl(url_or_host);
  } else if (!target.empty()) {
    setHost(url_or_host);
  }
}

/// Setting the type and posting are one step, so that a report posted at the same time on another thread cannot carry
/// this one's type.
void Post(const std::string& name, const void* data, std::uint64_t size, const char* error_type) {
  static std::mutex posting;
  const std::lock_guard lock(posting);
  setParam("error_type", error_type);
  // Only "SCRIPT_ERROR" selects the script function; every other type, including one that a caller
  // of `PostData` makes up, goes to the other.
  const auto post = std::strcmp(error_type, kScriptErrorType) == 0 ? postScriptError : postOtherError;
  // The cast keeps the low 32 bits: a size of 4294967301 posts 5 bytes.
  post(data, static_cast<std::uint32_t>(size), name.c_str());
}

}  // namespace

// Publishes the collector's address for `OnPathAdded`. The destructor withdraws it, so no pointer
// to a finished stack frame remains.
CrashCollector::CrashCollector(const PathCollector* paths) { crash_paths = paths; }
CrashCollector::~CrashCollector() { crash_paths = nullptr; }

void CrashCollector::OnPathAdded(const PathCollector* paths, const char* path) {
  // Compared by address: a collector that is used outside a crash, or a copy of the handler's,
  // attaches nothing.
  if (paths != crash_paths.load()) return;
  const FaultBayFile file = FileAt(path);
  addFiles(&file, 1);
}

// The state is filled first, as the parameters are set from its strings and the crash callback
// reads its handler. The start comes last, when everything else is set.
void Setup(const Config* config) {
  Stored& state = State();
  state.project = config->project;
  state.key = config->appkey;
  state.handler = config->handler;
  state.engine_version = ChooseEngineVersion(config->engine_version);

  setPostCallback(OnFaultBayPostResult);
  setCrashCallback(OnFaultBayCrash);
  setParam("os_type", "windesktop");
  setParam("project", state.project.c_str());
  setParam("appkey", state.key.c_str());
  // Stands until `Post` or `SetParam` puts another type in its place.
  setParam("error_type", "WINDOWS_NATIVE_ERROR");
  setParam("engine_version", state.engine_version.c_str());
  setAutoUploadMode(config->auto_upload);
  if (config->debug_mode) setDebugMode(true);
  SetUploadTarget(config->url_or_host);
  startFaultBay();
}

int CreateCrashFile(const char* name) { return newCrashFile(name); }
void CutCrashFile(std::uint64_t size, int error) { cutCrashFile(size, error); }
void SetCrashLog(int descriptor, const char* path) { setCrashLog(descriptor, path); }

const char* GetProject() { return State().project.c_str(); }
const char* GetKey() { return State().key.c_str(); }
const char* GetEngineVersion() { return State().engine_version.c_str(); }
const char* GetGameVersion() { return State().game_version.c_str(); }
const char* GetBranch() { return State().branch.c_str(); }
const char* GetUploadURL() { return getUploadURL(); }

CrashHandler GetHandler() { return State().handler; }
const char* GetModuleVersion() { return "1.3.1"; }
const char* GetDumpDir() { return getDumpDir(); }
bool IsAutoUploadEnabled() { return getAutoUploadMode(); }
bool IsLastTimeCrash() { return isLastTimeCrash(); }

void EnableDebugMode(bool enable) { setDebugMode(enable); }
bool IsDebugModeEnabled() { return getDebugMode(); }
// The library's 1 is a full dump and 0 a small one, so `DUMP_UNKNOWN` is stored as 0 and read back
// as `DUMP_MINI`.
void SetDumpType(DumpType type) { setDumpType(type == DUMP_FULL ? 1 : 0); }
DumpType GetDumpType() { return getDumpType() == 1 ? DUMP_FULL : DUMP_MINI; }

void SetParam(const char* key, const char* value) { setParam(key, value); }
const char* GetParam(const char* key) { return getParam(key); }

void SetGameVersion(const char* version) {
  // Stored first, so that the library is given the lasting copy and never null.
  State().game_version = OrEmpty(version);
  setParam("res_version", GetGameVersion());
}

void SetBranch(const char* branch) {
  State().branch = OrEmpty(branch);
  setBranch(GetBranch());
}

void PostUserInfo(const char* uid, const char* urs, const char* username, const char* server_name) {
  setParam("uid", OrEmpty(uid));
  setParam("urs", OrEmpty(urs));
  setParam("username", OrEmpty(username));
  setParam("server_name", OrEmpty(server_name));
}

bool SafelyBindCondition(const char* key, const char* value) { return safelyBindCondition(key, value); }
bool SafelyUnbindCondition(const char* key, const char* value) { return safelyUnbindCondition(key, value); }
void ExtendFunc(const char* json) { kwExtendFunc(json); }
void FrameCallback() { frameCallback(); }

// The size includes the terminating zero: "abc" is posted as 4 bytes. An `identify` of "ui" gives
// the name "ui.script".
void PostScriptError(const char* identify, const char* message) {
  Post(std::string(identify) + ".script", message, std::strlen(message) + 1, kScriptErrorType);
}

void PostOtherError(const char* identify, const char* message) {
  Post(std::string(identify) + ".other", message, std::strlen(message) + 1, kOtherErrorType);
}

void PostData(const char* identify, const void* data, std::uint64_t size, const char* error_type) {
  Post(std::string(identify) + ".data", data, size, error_type);
}

// The first path is the report's main file and the rest go along: 3 paths make one main file and
// two further ones. The type is an argument here, so the lock in `Post` is not needed for it.
void PostFiles(const char* const* paths, int count, const char* error_type) {
  if (count < 1) return;
  std::vector<FaultBayFile> further;
  for (int i = 1; i < count; ++i) further.push_back(FileAt(paths[i]));
  postFileEx(FileAt(paths[0]), further.data(), count - 1, error_type);
}

void CaptureBacktrace() { captureStackBackTrace(); }

// The sanitizer is off so that the write really reaches address 0 and faults. Both `volatile`s
// keep the compiler from reasoning the write away, and `abort` keeps the promise not to return if
// the write does not end the process.
__attribute__((no_sanitize("undefined"))) void Crash() {
  volatile int* volatile nowhere = nullptr;
  *nowhere = 0;
  std::abort();
}

}  // namespace halvo::faultbay
