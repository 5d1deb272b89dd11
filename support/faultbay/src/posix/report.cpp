#include "posix/report.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unwind.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>

#include "posix/symbols.h"
#include "settings.h"

namespace halvo::crash {
namespace {

using platform::Descriptor;

constexpr int kMaxFrames = 128;
constexpr std::size_t kMaxAttachmentName = 200;

/// "20240131-235959" in UTC. The C library's calendar takes a lock; this one is arithmetic.
SafeText Timestamp() {
  using namespace std::chrono;
  const auto now = floor<seconds>(system_clock::now());
  const year_month_day date(floor<days>(now));
  const hh_mm_ss time(now - floor<days>(now));
  const auto two = [](std::uint64_t value) { return Decimal{value, 2}; };
  return SafeText(two(int{date.year()}), two(unsigned{date.month()}), two(unsigned{date.day()}), "-",
                  two(time.hours().count()), two(time.minutes().count()), two(time.seconds().count()));
}

SafeText NewReportPath() {
  constinit static std::atomic<std::uint64_t> count = 0;
  return SafeText(Settings::Instance().dump_directory, "/", Timestamp(), "-", Decimal{unsigned(getpid())}, "-",
                  Decimal{++count, 4});
}

/// A report may hold memory and logs, so its folder is the user's alone.
void CreateFolder(const SafeText& path) { mkdir(path.c_str(), S_IRWXU); }

struct StackWalk {
  const Report& report;
  std::uintptr_t first_address;
  std::uint64_t count = 0;
};

_Unwind_Reason_Code WriteFrame(_Unwind_Context* context, void* argument) {
  StackWalk& walk = *static_cast<StackWalk*>(argument);
  int was_interrupted = 0;
  const std::uintptr_t address = _Unwind_GetIPInfo(context, &was_interrupted);
  if (walk.count == 0 && walk.first_address != 0 && address != walk.first_address) return _URC_NO_REASON;
  if (address == 0 && !was_interrupted) return _URC_END_OF_STACK;

  // A return address may already lie in the next function; the byte before it is part of the call.
  walk.report.WriteLine("#", Decimal{walk.count, 2}, " ", DescribeCode(was_interrupted ? address : address - 1));
  return ++walk.count < kMaxFrames ? _URC_NO_REASON : _URC_END_OF_STACK;
}

}  // namespace

Descriptor CreateNew(const SafeText& path) {
  return Descriptor(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
}

Descriptor CreateFresh(const SafeText& path) {
  unlink(path.c_str());
  return CreateNew(path);
}

Report::Report(std::string_view kind) : path_(NewReportPath()) {
  const Settings& settings = Settings::Instance();
  CreateFolder(SafeText(settings.dump_directory));
  CreateFolder(SafeText(path_, kUnfinishedExtension));
  CreateFolder(SafeText(path_, kUnfinishedExtension, "/", kAttachmentFolder));
  text_ = CreateNew(SafeText(path_, kUnfinishedExtension, "/", kReportFile));

  WriteLine("halvo report 1");
  WriteLine("kind: ", kind);
  WriteLine("time: ", Timestamp());
  WriteLine("process: ", Decimal{unsigned(getpid())});
  WriteLine("thread: ", Decimal{unsigned(gettid())});
  WriteLine("frames: ", Decimal{settings.frame_count});
}

void Report::WriteStack(std::uintptr_t first_address) const {
  WriteLine("\n[stack]");
  StackWalk walk = {*this, first_address};
  _Unwind_Backtrace(WriteFrame, &walk);
}

Descriptor Report::NewAttachment(std::string_view name) const {
  SafeText file_name(name.substr(0, kMaxAttachmentName));
  file_name.Replace('/', '_');
  const SafeText folder(path_, kUnfinishedExtension, "/", kAttachmentFolder, "/");
  Descriptor file = name.empty() ? Descriptor() : CreateNew(SafeText(folder, file_name));
  for (std::uint64_t number = 2; !file && (number == 2 || errno == EEXIST); ++number) {
    file = CreateNew(SafeText(folder, Decimal{number}, "-", file_name));
  }
  return file;
}

void Report::AttachCopy(std::string_view name, std::string_view path) const {
  // As platform::HostPath, which allocates.
  SafeText host_path(path.starts_with("Z:") || path.starts_with("z:") ? path.substr(2) : path);
  host_path.Replace('\\', '/');

  const Descriptor source(open(host_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat status = {};
  if (!source || fstat(source.Get(), &status) != 0 || !S_ISREG(status.st_mode)) return;
  const Descriptor copy = NewAttachment(name);
  // Up to the size that it had: other threads may still be appending.
  for (off_t offset = 0; offset < status.st_size;) {
    if (sendfile(copy.Get(), source.Get(), &offset, status.st_size - offset) <= 0) return;
  }
}

void Report::Finish(const char* extension) const {
  const SafeText finished(path_, extension);
  if (std::rename(SafeText(path_, kUnfinishedExtension).c_str(), finished.c_str()) != 0) return;
  if (Settings::Instance().is_debugging)
    platform::WriteAll(STDERR_FILENO, SafeText("faultbay: wrote ", finished, "\n"));
}

}  // namespace halvo::crash
