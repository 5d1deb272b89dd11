/*
 * Implements the exported C functions as a thin layer over the shared settings, the reports and
 * the crash handler. Setters change the settings, from which later reports take their annotations.
 * The posting functions each build a report on the calling thread: text first, then attachments,
 * then the finish. The functions meant for the crash callback work on the report that the crash
 * handler has open, and do nothing on any other thread.
 */
#include "faultbay/faultbay.h"

#include <span>

#include "posix/crash_handler.h"
#include "posix/outbox.h"
#include "posix/report.h"
#include "settings.h"

namespace {

using namespace halvo::crash;

constexpr int kFullDump = 1, kMiniDump = 0;

Settings& State() { return Settings::Instance(); }

void Attach(const Report& report, std::span<const FaultBayFile> files) {
  for (const FaultBayFile& file : files) report.AttachCopy(file.name, file.path);
}

/// The text of a report, which comes before its attachments.
void Describe(const Report& report) {
  report.Write(State().AnnotationText());
  report.WriteStack();
}

void Post(const Report& report) {
  // The report is finished before the reports are tended, so this one is already complete by then.
  report.Finish(kPostedExtension);
  TendReports();
}

void PostData(std::string_view kind, const void* data, std::uint32_t size, const char* name) {
  const Report report(kind);
  Describe(report);
  report.AttachData(name, {static_cast<const char*>(data), size});
  Post(report);
}

}  // namespace

void startFaultBay() {
  // Set before the handler goes in, because a crash leaves its mark for the next run only when the
  // process id equals this one. A forked child has another id and leaves no mark.
  State().starting_process = getpid();
  InstallCrashHandler();
  // Taking the mark deletes it, so a second call finds none. The flag is therefore only ever
  // raised here, never reset to false.
  if (TakeCrashMark()) State().last_run_crashed = true;
  TendReports();
}

bool isLastTimeCrash() { return State().last_run_crashed; }
const char* getDumpDir() { return State().dump_directory.c_str(); }

void setPostCallback(FaultBayPostCallback callback) { State().post_callback = callback; }
void setCrashCallback(FaultBayCrashCallback callback) { State().crash_callback = callback; }

void setParam(const char* key, const char* value) {
  State().Annotate([&](Annotations& annotations) { annotations.parameters[key] = value; });
}

const char* getParam(const char* key) {
  // A copy for each thread, so the pointer survives another thread's setParam. The next getParam
  // on this thread replaces it, even for another key.
  thread_local std::optional<std::string> value;
  value = State().Parameter(key);
  return value ? value->c_str() : nullptr;
}

void setBranch(const char* branch) {
  State().Annotate([&](Annotations& annotations) { annotations.branch = branch; });
}

bool safelyBindCondition(const char* key, const char* value) {
  bool is_new = false;
  // The whole pair is the element: a key already bound to one value can be bound to a second, and
  // only an exact repeat gives false.
  State().Annotate([&](Annotations& annotations) { is_new = annotations.conditions.emplace(key, value).second; });
  return is_new;
}

bool safelyUnbindCondition(const char* key, const char* value) {
  bool was_bound = false;
  State().Annotate([&](Annotations& annotations) { was_bound = annotations.conditions.erase({key, value}) > 0; });
  return was_bound;
}

void kwExtendFunc(const char* text) {
  State().Annotate([&](Annotations& annotations) { annotations.extension = text; });
}

void frameCallback() { ++State().frame_count; }

// Any value but 1 means no stack memory, so after a 2 getDumpType gives 0.
void setDumpType(int type) { State().dumps_memory = type == kFullDump; }
int getDumpType() { return State().dumps_memory ? kFullDump : kMiniDump; }

void setDebugMode(bool enable) { State().is_debugging = enable; }
bool getDebugMode() { return State().is_debugging; }

void setAutoUploadMode(bool enable) { State().uploads = enable; }
bool getAutoUploadMode() { return State().uploads; }

void setUrl(const char* url) { State().SetUrl(url); }
// An empty host sets an empty URL rather than one that lacks its host.
void setHost(const char* host) { State().SetUrl(*host ? std::string("https://") + host + "/upload" : ""); }

const char* getUploadURL() {
  thread_local std::string url;
  url = State().Url();
  return url.c_str();
}

void postScriptError(const void* data, std::uint32_t size, const char* name) {
  PostData("script error", data, size, name);
}

void postOtherError(const void* data, std::uint32_t size, const char* name) {
  PostData("other error", data, size, name);
}

void captureStackBackTrace() {
  const Report report("call stack");
  Describe(report);
  Post(report);
}

FaultBayFile initWithFile(const char* name, int, const char* path) { return {name, path}; }

void postFileEx(FaultBayFile first, const FaultBayFile* further, int further_count, const char* error_type) {
  const Report report("files");
  // Written before the annotations and the stack, so it stands ahead of them in the report.
  report.WriteLine("error type: ", Escaped{error_type});
  Describe(report);
  Attach(report, {&first, 1});
  // With a count of zero or less the pointer is not touched, so it may then be null.
  if (further_count > 0) Attach(report, {further, further + further_count});
  Post(report);
}

void addFiles(const FaultBayFile* files, int count) {
  // The report is null on every thread but the crashing one, and there too until the handler has
  // begun it.
  if (const Report* report = CurrentCrashReport(); report && count > 0) Attach(*report, {files, files + count});
}

// The result is a duplicate of the attachment's descriptor, so the caller closes its own.
int newCrashFile(const char* name) { return NewCrashAttachment(name); }

void cutCrashFile(std::uint64_t size, int error) {
  if (const Report* report = CurrentCrashReport()) report->CutAttachment(size, error);
}

// Descriptor and path go into one object, so a single assignment switches both.
void setCrashLog(int descriptor, const char* path) { State().crash_log = new CrashLog{descriptor, path}; }
