/*
 * Builds a crash report as a folder in the dump directory and gives it its final name only when it
 * is complete. The constructor makes a folder ending in .part with a locked report.txt, to which
 * the write and stack methods append. The attachment methods put files into a subfolder through
 * CreateAttachment and list each in report.txt with its size. What goes wrong on the way is kept
 * in problems_ and written by Finish, which then renames the folder and releases the lock. Text
 * has to be written before Finish, and CutAttachment and NoteCutShort have to be called before the
 * next attachment is made.
 */
#include "posix/report.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <unwind.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "posix/symbols.h"
#include "settings.h"

namespace halvo::crash {
namespace {

using platform::Descriptor;

// A walk stops after this many written frames, so a runaway recursion gives #00 to #127.
constexpr int kMaxFrames = 128;
constexpr int kMaxFolderAttempts = 100;
constexpr mode_t kOthersAccess = S_IRWXG | S_IRWXO;
/// What /proc shows for a descriptor whose file has lost its name.
constexpr std::string_view kDeletedSuffix = " (deleted)";

/// "20240131-235959" in UTC. The C library's calendar takes a lock; this one is arithmetic.
SafeText Timestamp() {
  using namespace std::chrono;
  const auto now = floor<seconds>(system_clock::now());
  const year_month_day date(floor<days>(now));
  // The seconds since midnight, split up: 86399 becomes 23, 59 and 59.
  const hh_mm_ss time(now - floor<days>(now));
  const auto two = [](std::uint64_t value) { return Decimal{value, 2}; };
  return SafeText(two(int{date.year()}), two(unsigned{date.month()}), two(unsigned{date.day()}), "-",
                  two(time.hours().count()), two(time.minutes().count()), two(time.seconds().count()));
}

// The count runs through the whole process, so two reports made within one second still get
// different names. As constinit, it needs no guard at its first use, which a signal handler could
// find held.
SafeText NewReportName() {
  constinit static std::atomic<std::uint64_t> count = 0;
  return SafeText(Timestamp(), "-", Decimal{unsigned(getpid())}, "-", Decimal{++count, 4});
}

// The description is the untranslated one, so no message catalogue is loaded for it; an unknown
// number gives null.
const char* Why(int error) {
  const char* text = strerrordesc_np(error);
  return text ? text : "unknown error";
}

/// Writes what it can and gives how much that was; `error` says why it stopped short.
std::uint64_t WriteCounted(int descriptor, std::string_view data, int& error) {
  std::uint64_t written = 0;
  while (written < data.size()) {
    const ssize_t count = write(descriptor, data.data() + written, data.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      // A write that gives 0 sets no errno, so a full disk stands in as the reason; going on
      // instead could loop forever.
      error = count < 0 ? errno : ENOSPC;
      break;
    }
    written += count;
  }
  return written;
}

/// The descriptor under which this process has the file at `path` open, opened anew for reading; empty when it has
/// none. The kernel reads the link of a descriptor as the file's path, or with " (deleted)" once it has lost it.
Descriptor OpenedFile(std::string_view path) {
  const Descriptor folder(open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder) return Descriptor();
  alignas(8) char entries[4096];
  for (long size; (size = syscall(SYS_getdents64, folder.Get(), entries, sizeof entries)) > 0;) {
    for (long offset = 0; offset < size;) {
      const auto* entry = reinterpret_cast<const dirent64*>(entries + offset);
      // Records vary in length, and each tells its own; one call fills the buffer with as many as
      // fit, and the outer loop asks until none are left.
      offset += entry->d_reclen;
      char target[PATH_MAX + kDeletedSuffix.size() + 1];
      const ssize_t length = readlinkat(folder.Get(), entry->d_name, target, sizeof target);
      // "." and ".." are not links and fail here. A link that fills the whole buffer may have been
      // cut, so it is not compared.
      if (length <= 0 || length == ssize_t(sizeof target)) continue;
      std::string_view link(target, length);
      // The suffix goes only if the rest is as long as the path, so a file really named "a
      // (deleted)" still matches its own path. For "/tmp/a", the link "/tmp/a (deleted)" has 16
      // characters, and 16 - 10 = 6 fits.
      if (link.ends_with(kDeletedSuffix) && link.size() - kDeletedSuffix.size() == path.size()) {
        link.remove_suffix(kDeletedSuffix.size());
      }
      if (link != path) continue;
      // Opening the entry reaches the same file even without a name, with a read position of its
      // own. If that is refused, another descriptor for the file may still do.
      Descriptor file(openat(folder.Get(), entry->d_name, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
      if (file) return file;
    }
  }
  return Descriptor();
}

// What WriteFrame carries from one frame to the next; `count` is both the number of the next frame
// and the sign that the first one was found.
struct StackWalk {
  const Report& report;
  std::uintptr_t first_address;
  std::uint64_t count = 0;
};

_Unwind_Reason_Code WriteFrame(_Unwind_Context* context, void* argument) {
  StackWalk& walk = *static_cast<StackWalk*>(argument);
  int was_interrupted = 0;
  const std::uintptr_t address = _Unwind_GetIPInfo(context, &was_interrupted);
  // Skips the frames of the handler and the library until the wanted one comes up; once one is
  // written, the test no longer applies. If no frame has that address, none is written.
  if (walk.count == 0 && walk.first_address != 0 && address != walk.first_address) return _URC_NO_REASON;
  // An interrupted frame at address 0 is a call through a null pointer, so it is written and the
  // walk goes on to its caller.
  if (address == 0 && !was_interrupted) return _URC_END_OF_STACK;

  // A return address may already lie in the next function; the byte before it is part of the call.
  walk.report.WriteLine("#", Decimal{walk.count, 2}, " ", DescribeCode(was_interrupted ? address : address - 1));
  return ++walk.count < kMaxFrames ? _URC_NO_REASON : _URC_END_OF_STACK;
}

}  // namespace

void Complain(const SafeText& line) { platform::WriteAll(STDERR_FILENO, SafeText("faultbay: ", line, "\n")); }

Descriptor OpenDumpFolder(bool make) {
  const SafeText path(Settings::Instance().dump_directory);
  struct stat status = {};
  // Without `make`, a folder that does not exist is no problem, so nothing is complained of.
  if (!make && lstat(path.c_str(), &status) != 0 && errno == ENOENT) return Descriptor();
  if (make && mkdir(path.c_str(), S_IRWXU) != 0 && errno != EEXIST) {
    Complain(SafeText("cannot make ", path, ": ", Why(errno)));
    return Descriptor();
  }
  // The checks below use the open descriptor, so they hold for the very folder that is returned,
  // even if the path comes to name another one.
  Descriptor folder(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder || fstat(folder.Get(), &status) != 0) {
    Complain(SafeText(path, " is not a folder, or a link: no report is written"));
    return Descriptor();
  }
  if (status.st_uid != geteuid()) {
    Complain(SafeText(path, " belongs to user ", Decimal{status.st_uid}, ": no report is written"));
    return Descriptor();
  }
  // A mode of 0755 leaves 0055 here and becomes 0700; one of 0700 is left alone.
  if ((status.st_mode & kOthersAccess) != 0 && fchmod(folder.Get(), S_IRWXU) != 0) {
    Complain(SafeText("cannot make ", path, " the user's alone: ", Why(errno)));
    return Descriptor();
  }
  return folder;
}

// Fails with EEXIST if the name is taken, even by a link that leads nowhere. Callers read errno
// right after an empty result.
Descriptor CreateNew(int folder, const SafeText& path) {
  return Descriptor(
      openat(folder, path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
}

Descriptor CreateFresh(int folder, const SafeText& path) {
  // The result is not needed: if the name was free, all is well, and if it could not be removed,
  // CreateNew fails.
  unlinkat(folder, path.c_str(), 0);
  return CreateNew(folder, path);
}

Report::Report(std::string_view kind) : dumps_(OpenDumpFolder()) {
  if (!dumps_) return;
  // The folder must be a new one of this report's own: another could have been made by someone else beforehand.
  bool is_made = false;
  for (int attempt = 0; attempt < kMaxFolderAttempts && !is_made; ++attempt) {
    name_ = NewReportName();
    is_made = mkdirat(dumps_.Get(), SafeText(name_, kUnfinishedExtension).c_str(), S_IRWXU) == 0;
    // Only a taken name is worth another try, which gets a new count; a full or read-only disk
    // would refuse each one.
    if (!is_made && errno != EEXIST) break;
  }
  const SafeText attachments(name_, kUnfinishedExtension, "/", kAttachmentFolder);
  if (!is_made || mkdirat(dumps_.Get(), attachments.c_str(), S_IRWXU) != 0) {
    Complain(SafeText("cannot make a report in ", Settings::Instance().dump_directory, ": ", Why(errno)));
    return;
  }
  // Locked until it is finished, so that a later start can tell a report of a process that died from one in the
  // making. It takes its name only once it is locked, since a start finishes one that it finds unlocked.
  const SafeText locking(name_, kUnfinishedExtension, "/", kReportFile, ".new"),
      text_path(name_, kUnfinishedExtension, "/", kReportFile);
  Descriptor text = CreateNew(dumps_.Get(), locking);
  // With text_ still empty, the report counts as not made.
  if (!text) return;
  // Nobody else knows the new file yet, so this does not wait. The lock belongs to the open file
  // and stays with it as the descriptor moves into text_.
  flock(text.Get(), LOCK_EX);
  if (renameat(dumps_.Get(), locking.c_str(), dumps_.Get(), text_path.c_str()) != 0) {
    Complain(SafeText("cannot name ", Settings::Instance().dump_directory, "/", text_path, ": ", Why(errno)));
    unlinkat(dumps_.Get(), locking.c_str(), 0);
    return;
  }
  // From here on the report is in use; the lines below would be dropped if they came before this.
  text_ = std::move(text);

  const Settings& settings = Settings::Instance();
  WriteLine("halvo report 1");
  WriteLine("kind: ", kind);
  WriteLine("time: ", Timestamp());
  WriteLine("process: ", Decimal{unsigned(getpid())});
  WriteLine("thread: ", Decimal{unsigned(gettid())});
  WriteLine("frames: ", Decimal{settings.frame_count});
}

// After the first failure nothing more is written, so report.txt stays an unbroken beginning,
// without a gap that later text would hide.
void Report::Write(std::string_view text) const {
  if (!text_ || text_failed_) return;
  int error = 0;
  if (WriteCounted(text_.Get(), text, error) < text.size()) {
    text_failed_ = true;
    text_error_ = error;
  }
}

void Report::WriteStack(std::uintptr_t first_address) const {
  WriteLine("\n[stack]");
  StackWalk walk = {*this, first_address};
  _Unwind_Backtrace(WriteFrame, &walk);
}

Descriptor Report::CreateAttachment(std::string_view name, SafeText& final_name) const {
  if (!text_) return Descriptor();
  // The attachment that NewAttachment gave last is listed now, since its size is only known once
  // its writer is done. Setting the descriptor to 0, which means none, keeps it from being listed
  // twice.
  if (open_attachment_.descriptor > 0) {
    struct stat status = {};
    const Descriptor pending(std::exchange(open_attachment_.descriptor, 0));
    if (fstat(pending.Get(), &status) == 0) ListAttachment(open_attachment_.name, status.st_size);
  }
  if (attachment_count_ >= kMaxAttachments) {
    NoteProblem(SafeText(kAttachmentFolder, "/", name.substr(0, kMaxNameSize)), 0, 0, "too many attachments");
    return Descriptor();
  }
  SafeText file_name(name.substr(0, kMaxNameSize));
  // Keeps the file directly in the attachment folder: "logs/a.txt" becomes "logs_a.txt".
  file_name.Replace('/', '_');
  const SafeText folder(name_, kUnfinishedExtension, "/", kAttachmentFolder, "/");
  final_name = file_name;
  Descriptor file = name.empty() ? Descriptor() : CreateNew(dumps_.Get(), SafeText(folder, file_name));
  // A taken "log.txt" becomes "2-log.txt", then "3-log.txt". The first round runs whatever errno
  // says, because an empty name has opened nothing and set none; it ends up as "2-". After that,
  // only EEXIST leads to another number.
  for (std::uint64_t number = 2; !file && (number == 2 || errno == EEXIST); ++number) {
    final_name = SafeText(Decimal{number}, "-", file_name);
    file = CreateNew(dumps_.Get(), SafeText(folder, final_name));
  }
  if (file) ++attachment_count_;
  return file;
}

Descriptor Report::NewAttachment(std::string_view name) const {
  SafeText final_name;
  Descriptor file = CreateAttachment(name, final_name);
  if (!file) {
    // At the limit CreateAttachment has already noted the problem, so only other failures are
    // noted here.
    if (text_ && attachment_count_ < kMaxAttachments)
      NoteProblem(SafeText(kAttachmentFolder, "/", name.substr(0, kMaxNameSize)), 0, 0, Why(errno));
    return file;
  }
  std::string_view(final_name).copy(open_attachment_.name, sizeof open_attachment_.name - 1);
  open_attachment_.name[std::min(final_name.size(), sizeof open_attachment_.name - 1)] = '\0';
  // A second descriptor lets the report ask for the size after the caller has closed its own. It
  // is at least 3, which keeps it off the standard streams and leaves 0 free to mean none.
  open_attachment_.descriptor = fcntl(file.Get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  return file;
}

void Report::CutAttachment(std::uint64_t size, int error) const {
  struct stat status = {};
  if (open_attachment_.descriptor <= 0 || fstat(open_attachment_.descriptor, &status) != 0) return;
  NoteProblem(SafeText(kAttachmentFolder, "/", open_attachment_.name), status.st_size, size, Why(error));
}

void Report::NoteCutShort(std::string_view why) const {
  struct stat status = {};
  // Kept and full size are the same here, since nobody knows how long the attachment would have
  // become.
  if (open_attachment_.descriptor <= 0 || fstat(open_attachment_.descriptor, &status) != 0) return;
  NoteProblem(SafeText(kAttachmentFolder, "/", open_attachment_.name), status.st_size, status.st_size, why);
}

void Report::AttachLog() const {
  const CrashLog* const log = Settings::Instance().crash_log;
  if (!text_ || !log || has_log_) return;
  // Set before anything can fail, so that a missing log is noted once and not at each call.
  has_log_ = true;
  const std::string_view path = log->path;
  // Without a slash, rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
  const std::string_view name = path.empty() ? std::string_view("log") : path.substr(path.rfind('/') + 1);
  if (log->descriptor < 0) {
    NoteProblem(SafeText(kAttachmentFolder, "/", name.substr(0, kMaxNameSize)), 0, 0, "the process has no log");
    return;
  }
  // Anew for reading, through the descriptor: the file that it holds, whatever has its name now.
  const Descriptor readable(
      open(SafeText("/proc/self/fd/", Decimal{unsigned(log->descriptor)}).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!readable) {
    NoteProblem(SafeText(kAttachmentFolder, "/", name.substr(0, kMaxNameSize)), 0, 0, Why(errno));
    return;
  }
  AttachFrom(name, readable.Get());
}

void Report::CopyRange(int source, std::uint64_t start, std::uint64_t size, std::string_view name) const {
  SafeText final_name;
  const Descriptor copy = CreateAttachment(name, final_name);
  if (!copy) {
    NoteProblem(SafeText(kAttachmentFolder, "/", name.substr(0, kMaxNameSize)), 0, size, Why(errno));
    return;
  }
  if (start > 0) NoteProblem(SafeText(kAttachmentFolder, "/", final_name), size - start, size, "longer than the cap");
  // With an offset of its own, sendfile leaves the read position of `source` alone, which its
  // owner may depend on. It moves the offset on by what it copied, so the loop resumes there.
  off_t offset = start;
  while (std::uint64_t(offset) < size) {
    const ssize_t count = sendfile(copy.Get(), source, &offset, size - offset);
    if (count < 0 && errno == EINTR) continue;
    // A count of 0 means that the file now ends before the size it had when it was measured.
    if (count <= 0) {
      NoteProblem(SafeText(kAttachmentFolder, "/", final_name), offset - start, size - start,
                  count < 0 ? Why(errno) : "the file became shorter");
      break;
    }
  }
  // Listed with what was really copied, also after a failure, so the list agrees with the file.
  ListAttachment(final_name, offset - start);
}

void Report::AttachFrom(std::string_view name, int descriptor) const {
  struct stat status = {};
  // Only a regular file has a size to copy up to; a pipe or device could also block the handler.
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    NoteProblem(SafeText(kAttachmentFolder, "/", name.substr(0, kMaxNameSize)), 0, 0, "not a regular file");
    return;
  }
  // Up to the size that it had: other threads may still be appending.
  const std::uint64_t size = status.st_size;
  // A file of 10485760 bytes starts at 2097152, so that its last 8388608 are kept.
  CopyRange(descriptor, size > kMaxAttachmentSize ? size - kMaxAttachmentSize : 0, size, name);
}

void Report::AttachCopy(std::string_view name, std::string_view path) const {
  if (!text_) return;
  // As platform::HostPath, which allocates.
  SafeText host_path(path.starts_with("Z:") || path.starts_with("z:") ? path.substr(2) : path);
  host_path.Replace('\\', '/');
  // The log is read through the descriptor that it is written through: its name may have been given to another file.
  if (const CrashLog* const log = Settings::Instance().crash_log; log && std::string_view(host_path) == log->path) {
    // The log then goes in under its own file name, not `name`, and not again if it is already
    // attached.
    AttachLog();
    return;
  }

  // An open descriptor comes first, since the path may be gone or name a newer file; the path is
  // the fallback.
  Descriptor source = OpenedFile(host_path);
  if (!source) source = Descriptor(open(host_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!source) {
    NoteProblem(SafeText(kAttachmentFolder, "/", name.substr(0, kMaxNameSize)), 0, 0, Why(errno));
    return;
  }
  AttachFrom(name, source.Get());
}

void Report::AttachData(std::string_view name, std::string_view data) const {
  SafeText final_name;
  const Descriptor file = CreateAttachment(name, final_name);
  int error = 0;
  const std::uint64_t written = file ? WriteCounted(file.Get(), data, error) : 0;
  // A file that could not be made counts as 0 bytes written, with the reason that CreateAttachment
  // left in errno.
  if (!file) error = errno;
  if (written < data.size())
    NoteProblem(SafeText(kAttachmentFolder, "/", final_name), written, data.size(), Why(error));
  if (file) ListAttachment(final_name, written);
}

void Report::ListAttachment(std::string_view final_name, std::uint64_t size) const {
  // The heading is written once, at the first listing. A section begun after that would take the
  // later listings under its own heading.
  if (!lists_files_) WriteLine("\n", kFilesHeading);
  lists_files_ = true;
  WriteLine(EscapedKey{final_name}, ": ", Decimal{size});
}

// Kept in a fixed table because [incomplete] comes after the list of files, and copied because
// callers pass text that is gone by then. Once the table is full, further problems are dropped.
void Report::NoteProblem(std::string_view file, std::uint64_t kept, std::uint64_t size, std::string_view why) const {
  if (problem_count_ == kMaxProblems) return;
  Problem& problem = problems_[problem_count_++];
  file.copy(problem.file, sizeof problem.file - 1);
  problem.file[std::min(file.size(), sizeof problem.file - 1)] = '\0';
  problem.kept = kept;
  problem.size = size;
  why.copy(problem.why, sizeof problem.why - 1);
  problem.why[std::min(why.size(), sizeof problem.why - 1)] = '\0';
}

void Report::WriteProblems() const {
  if (problem_count_ == 0 && cut_lines_ == 0) return;
  WriteLine("\n", kIncompleteHeading);
  if (cut_lines_ > 0) WriteLine(kReportFile, ": ", Decimal{cut_lines_}, " lines cut to their first 4095 bytes");
  for (std::size_t i = 0; i < problem_count_; ++i) {
    const Problem& problem = problems_[i];
    WriteLine(EscapedKey{problem.file}, ": ", Decimal{problem.kept}, " of ", Decimal{problem.size},
              " bytes kept: ", Escaped{problem.why});
  }
}

void Report::Finish(const char* extension) const {
  if (!text_) return;
  if (open_attachment_.descriptor > 0) {
    struct stat status = {};
    const Descriptor pending(std::exchange(open_attachment_.descriptor, 0));
    if (fstat(pending.Get(), &status) == 0) ListAttachment(open_attachment_.name, status.st_size);
  }
  // Before the check of text_failed_, as these lines may be the ones that no longer fit on the
  // disk.
  WriteProblems();
  const SafeText unfinished(name_, kUnfinishedExtension), finished(name_, extension);
  if (text_failed_) {
    // A later start finishes it, marked as cut, when the disk has room again.
    Complain(SafeText("report.txt of ", unfinished, " is not whole, so it is kept unfinished: ", Why(text_error_)));
    return;
  }
  // Renaming the folder brings text and attachments under the final name in one step. It comes
  // before the unlock: a start that found the folder unlocked and still named .part would take it
  // for one left by a dead process.
  if (renameat(dumps_.Get(), unfinished.c_str(), dumps_.Get(), finished.c_str()) != 0) return;
  flock(text_.Get(), LOCK_UN);
  if (Settings::Instance().is_debugging)
    platform::WriteAll(STDERR_FILENO,
                       SafeText("faultbay: wrote ", Settings::Instance().dump_directory, "/", finished, "\n"));
}

}  // namespace halvo::crash
