#include "client/crash_report.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

#include "hvfaultbay/faultbay.h"
#include "hvwin32/text.h"
#include "interpreter/frames.h"
#include "platform/descriptor.h"
#include "platform/paths.h"
#include "platform/process.h"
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
const PyThreadState* ThreadToDescribe(const PyThreadState* crashing, const PyThreadState* holding) {
  return crashing && python::HasFrames(crashing) ? crashing : holding;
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

void SetCrashLog(const std::string& log_path, int log_descriptor) {
  const std::string stack_path =
      log_path.empty() ? std::string() : utils::JoinBelow(utils::ParentPath(log_path), kStackFileName);
  const auto* files = new CrashFiles{log_path.empty() ? "" : platform::HostPath(log_path),
                                     stack_path.empty() ? "" : platform::HostPath(stack_path)};
  faultbay::SetCrashLog(log_descriptor, files->log.c_str());
  delete crash_files.exchange(files);
}

void CollectCrashPaths(faultbay::PathCollector* paths) {
  const CrashFiles* const files = crash_files;
  if (!files) return;
  // The script stack first: it takes milliseconds, and the copy of a long log after it may run out of time.
  const PyThreadState* const crashing = PyGILState_GetThisThreadState();
  const PyThreadState* const holding = _PyThreadState_UncheckedGet();
  if (crashing || holding) {
    // Straight into the report: a copy by name could take the file of another process of the same folder, and the
    // report keeps it also when the log's folder cannot take it. It is made before the frames are read, so that a
    // fault among them leaves a file that the report names as cut.
    const platform::Descriptor attached(faultbay::CreateCrashFile(kStackFileName));
    const PyThreadState* const thread = ThreadToDescribe(crashing, holding);
    if (const python::StackWritten written =
            attached && thread ? python::WriteStack(thread, attached.Get()) : python::StackWritten();
        !written.IsWhole()) {
      faultbay::CutCrashFile(written.size, written.error);
    }
    // A link planted at the name could have the crash overwrite any file of the user's.
    if (const platform::Descriptor beside = thread && !files->stack.empty()
                                                ? platform::CreatePrivateFile(files->stack.c_str())
                                                : platform::Descriptor();
        beside) {
      python::WriteStack(thread, beside.Get());
    }
  }
  if (!files->log.empty()) paths->AddPath(files->log.c_str());
}

}  // namespace halvo::client
