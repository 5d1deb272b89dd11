#include "client/crash_report.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

#include "hvfaultbay/faultbay.h"
#include "hvwin32/text.h"
#include "platform/descriptor.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "python/frames.h"
#include "settings.h"
#include "utils/path.h"

namespace halvo::client {
namespace {

constexpr char kStackFileName[] = "pytrace.log";

struct Service {
  std::string_view game_id;
  const char* key;
  const char* host;
};

constexpr Service kServices[] = {
    {"q58", settings::kCrashKey, settings::kCrashHost},
    {"q58na", settings::kOverseasCrashKey, settings::kOverseasCrashHost},
};

/// In the host's form, and made beforehand, because the handler may not allocate.
struct CrashFiles {
  std::string log;
  std::string stack;
};

/// Not a static object: a crash may also come while those are destroyed.
constinit std::atomic<const CrashFiles*> crash_files = nullptr;

std::string UserName() {
  wchar_t wide[257];
  DWORD size = std::size(wide);
  std::string name;
  const bool known = GetUserNameW(wide, &size) && win32::WideCharToUTF8(wide, name) && !name.empty();
  return known ? name : "N/A";
}

/// The crashing thread when it runs a script, else the one that holds the interpreter lock; null when neither is. Both
/// are read without the lock, which is safe while the other threads are stopped.
const PyThreadState* ThreadToDescribe() {
  if (const PyThreadState* crashing = PyGILState_GetThisThreadState(); crashing && python::HasFrames(crashing)) {
    return crashing;
  }
  return _PyThreadState_UncheckedGet();
}

}  // namespace

void SetupCrashReport(const char* game_id) {
  const auto service = std::ranges::find(kServices, std::string_view(game_id), &Service::game_id);
  if (service == std::end(kServices)) throw std::runtime_error("game_id not support");

  const faultbay::Config config = {
      .project = game_id,
      .appkey = service->key,
      .engine_version = "launcher_dump_version",
      .url_or_host = service->host,
      .auto_upload = true,
      .handler = CollectCrashPaths,
      .debug_mode = true,
  };
  faultbay::Setup(&config);
  faultbay::EnableDebugMode(true);

  const std::string user = UserName();
  faultbay::PostUserInfo(user.c_str(), user.c_str(), user.c_str(), user.c_str());
}

void SetCrashLog(const std::string& log_path) {
  const std::string stack_path = utils::JoinBelow(utils::ParentPath(log_path), kStackFileName);
  delete crash_files.exchange(
      log_path.empty() ? nullptr : new CrashFiles{platform::HostPath(log_path), platform::HostPath(stack_path)});
}

void CollectCrashPaths(faultbay::PathCollector* paths) {
  const CrashFiles* const files = crash_files;
  if (!files) return;
  // The script stack first: it takes milliseconds, and the copy of a long log after it may run out of time.
  if (const PyThreadState* const thread = ThreadToDescribe()) {
    // Straight into the report: a copy by name could take the file of another process of the same folder, and the
    // report keeps it also when the log's folder cannot take it.
    if (const platform::Descriptor attached(faultbay::CreateCrashFile(kStackFileName)); attached) {
      python::WriteStack(thread, attached.Get());
    }
    // A link planted at the name could have the crash overwrite any file of the user's.
    if (const platform::Descriptor beside = platform::CreatePrivateFile(files->stack.c_str()); beside) {
      python::WriteStack(thread, beside.Get());
    }
  }
  paths->AddPath(files->log.c_str());
}

}  // namespace halvo::client
