#include "posix/outbox.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

#include "http/http.h"
#include "http/worker.h"
#include "posix/report.h"
#include "settings.h"

namespace halvo::crash {
namespace {

namespace fs = std::filesystem;
using platform::Descriptor;

/// For each extension, so that a flood of posted errors cannot push out a crash.
constexpr std::size_t kMaxReports = 20;
constexpr mode_t kOthersWrite = S_IWGRP | S_IWOTH;

/// The folder of reports, reached through a descriptor, so that no link in its place is followed later. Empty when
/// it does not exist or cannot be trusted.
struct DumpFolder {
  Descriptor descriptor = OpenDumpFolder(false);
  fs::path path = descriptor ? fs::path("/proc/self/fd") / std::to_string(descriptor.Get()) : fs::path();
};

/// A file or folder of the user's own, opened below `folder` without following a link.
Descriptor OpenOwn(int folder, const char* name, int flags) {
  Descriptor file(openat(folder, name, flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat status = {};
  if (!file || fstat(file.Get(), &status) != 0 || status.st_uid != geteuid() || (status.st_mode & kOthersWrite) != 0) {
    return Descriptor();
  }
  const bool wants_folder = (flags & O_DIRECTORY) != 0;
  return wants_folder || S_ISREG(status.st_mode) ? std::move(file) : Descriptor();
}

/// Whether `name` in the dump folder is still the folder that is open.
bool IsStill(const DumpFolder& dumps, const fs::path& report, int folder) {
  struct stat named = {}, open = {};
  return fstatat(dumps.descriptor.Get(), report.filename().c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         fstat(folder, &open) == 0 && named.st_ino == open.st_ino && named.st_dev == open.st_dev;
}

std::uint64_t SizeOf(int descriptor) {
  struct stat status = {};
  return fstat(descriptor, &status) == 0 ? status.st_size : 0;
}

std::vector<fs::path> SortedEntries(const fs::path& folder) {
  std::vector<fs::path> entries;
  std::error_code error;
  for (fs::directory_iterator entry(folder, error), end; entry != end; entry.increment(error))
    entries.push_back(*entry);
  std::sort(entries.begin(), entries.end());
  return entries;
}

/// The oldest first, and only the user's own: a folder that another user made is neither sent nor counted.
std::vector<fs::path> Reports(const DumpFolder& dumps, const char* extension) {
  if (!dumps.descriptor) return {};
  std::vector<fs::path> reports = SortedEntries(dumps.path);
  std::erase_if(reports, [&](const fs::path& path) {
    struct stat status = {};
    return path.extension() != extension ||
           fstatat(dumps.descriptor.Get(), path.filename().c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
           !S_ISDIR(status.st_mode) || status.st_uid != geteuid() || (status.st_mode & kOthersWrite) != 0;
  });
  return reports;
}

void Remove(const fs::path& report) {
  std::error_code ignored;
  fs::remove_all(report, ignored);
}

void RemoveOldest(const DumpFolder& dumps, const char* extension) {
  const std::vector<fs::path> reports = Reports(dumps, extension);
  for (std::size_t i = 0; i + kMaxReports < reports.size(); ++i) Remove(reports[i]);
}

/// As docs/network.md says a reader should.
std::string Unescape(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (text[i] != '\\') {
      bytes += text[i];
    } else if (next == '\\' || next == 'n' || next == 'r') {
      bytes += next == 'n' ? '\n' : next == 'r' ? '\r' : '\\';
      ++i;
    } else if (next == 'x' && i + 3 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 2])) &&
               std::isxdigit(static_cast<unsigned char>(text[i + 3]))) {
      bytes += static_cast<char>(std::stoi(std::string(text.substr(i + 2, 2)), nullptr, 16));
      i += 3;
    } else {
      bytes += text[i];
    }
  }
  return bytes;
}

/// The attachments that report.txt lists, with the sizes that they had when they were written.
std::map<std::string, std::uint64_t> ListedAttachments(std::string_view text) {
  std::map<std::string, std::uint64_t> listed;
  bool is_in_list = false;
  for (std::size_t start = 0, end; start < text.size(); start = end + 1) {
    end = std::min(text.find('\n', start), text.size());
    const std::string_view line = text.substr(start, end - start);
    if (line.starts_with('[') || line.empty()) {
      is_in_list = line == kFilesHeading;
      continue;
    }
    const std::size_t colon = line.find(": ");
    if (!is_in_list || colon == std::string_view::npos) continue;
    std::uint64_t size = 0;
    const std::string_view digits = line.substr(colon + 2);
    if (std::from_chars(digits.data(), digits.data() + digits.size(), size).ptr != digits.data() + digits.size())
      continue;
    listed[Unescape(line.substr(0, colon))] = size;
  }
  return listed;
}

std::optional<std::string> ReadAll(int descriptor, std::uint64_t limit) {
  const std::uint64_t size = SizeOf(descriptor);
  if (size > limit) return std::nullopt;
  std::string text(size, '\0');
  std::size_t done = 0;
  while (done < size) {
    const ssize_t count = pread(descriptor, text.data() + done, size - done, done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return std::nullopt;
    done += count;
  }
  return text;
}

/// What an upload sends of a report: only files of the user's own that its report.txt lists with their sizes, opened
/// without following a link and within the caps. It holds them open, and the form reads them through /proc.
class Outgoing {
 public:
  explicit Outgoing(const DumpFolder& dumps, const fs::path& report) {
    const Descriptor folder = OpenOwn(dumps.descriptor.Get(), report.filename().c_str(), O_RDONLY | O_DIRECTORY);
    if (!folder) return;
    text_ = OpenOwn(folder.Get(), kReportFile, O_RDONLY);
    const std::optional<std::string> text = text_ ? ReadAll(text_.Get(), kMaxReportTextSize) : std::nullopt;
    if (!text) return;
    form_.texts.push_back({kSecretParameter, Settings::Instance().Parameter(kSecretParameter).value_or("")});
    Add("report", text_.Get(), kReportFile);

    const Descriptor attachments = OpenOwn(folder.Get(), kAttachmentFolder, O_RDONLY | O_DIRECTORY);
    for (const auto& [name, size] : ListedAttachments(*text)) {
      if (!attachments || files_.size() > kMaxAttachments || name.find('/') != std::string::npos) break;
      Descriptor file = OpenOwn(attachments.Get(), name.c_str(), O_RDONLY);
      if (!file || SizeOf(file.Get()) != size || size > kMaxAttachmentSize) continue;
      Add("file", file.Get(), name);
      files_.push_back(std::move(file));
    }
  }

  /// Empty when the report cannot be sent.
  const Descriptor& Text() const { return text_; }
  const http::Form& Form() const { return form_; }

 private:
  void Add(const char* field, int descriptor, const std::string& name) {
    form_.files.push_back({field, "/proc/self/fd/" + std::to_string(descriptor), name});
  }

  Descriptor text_;
  std::vector<Descriptor> files_;
  http::Form form_;
};

/// False when the server cannot be reached, so that the other reports need not try.
bool Send(const DumpFolder& dumps, const fs::path& report, std::stop_token stop) {
  const Outgoing outgoing(dumps, report);
  // Another process in the same directory may be sending it, or may just have done so.
  std::error_code ignored;
  if (!outgoing.Text() || flock(outgoing.Text().Get(), LOCK_EX | LOCK_NB) != 0 || !fs::exists(report, ignored))
    return true;

  const Settings& settings = Settings::Instance();
  const http::Result result = http::Post(settings.Url(), outgoing.Form(), stop);
  if (result.status == http::kStatusOk) Remove(report);
  if (stop.stop_requested()) return false;

  const std::string text = report.filename().string() + (result.error.empty() ? "" : ": " + result.error);
  if (const FaultBayPostCallback callback = settings.post_callback) callback(text.c_str(), result.status);
  return result.status != 0;
}

std::vector<fs::path> FinishedReports(const DumpFolder& dumps) {
  std::vector<fs::path> reports = Reports(dumps, kCrashExtension);
  for (fs::path& report : Reports(dumps, kPostedExtension)) reports.push_back(std::move(report));
  return reports;
}

void SendAllSoon() {
  static http::Worker worker;
  constinit static std::atomic<bool> is_queued = false;
  if (is_queued.exchange(true)) return;
  worker.Add([](std::stop_token stop) {
    is_queued = false;
    const DumpFolder dumps;
    for (const fs::path& report : FinishedReports(dumps)) {
      if (!Settings::Instance().uploads || !Send(dumps, report, stop)) return;
    }
  });
}

/// Whether an earlier start wrote the ending, and ended before it renamed the folder.
bool HasAbandonedEnding(std::string_view text) {
  const std::size_t section = text.rfind(std::string("\n") + kIncompleteHeading + "\n");
  if (section == std::string_view::npos) return false;
  for (std::size_t start = text.find('\n', section + 1) + 1, end; start < text.size(); start = end + 1) {
    end = std::min(text.find('\n', start), text.size());
    const std::string_view line = text.substr(start, end - start);
    if (line.starts_with(std::string(kReportFile) + ": ") && line.ends_with(kAbandonedNote)) return true;
  }
  return false;
}

/// The report as it ends where its last whole line ended, with the attachments that it had not listed yet, and
/// [incomplete] saying what is cut.
std::string FinishedText(const fs::path& report, int folder, std::string_view contents) {
  const std::size_t whole = contents.rfind('\n') == std::string::npos ? 0 : contents.rfind('\n') + 1;
  const std::string_view kept = contents.substr(0, whole);
  std::string text(whole == 0 ? "halvo report 1\n" : kept);
  std::string unlisted;
  const std::map<std::string, std::uint64_t> listed = ListedAttachments(kept);
  const Descriptor attachments = OpenOwn(folder, kAttachmentFolder, O_RDONLY | O_DIRECTORY);
  for (const fs::path& file : attachments ? SortedEntries(report / kAttachmentFolder) : std::vector<fs::path>()) {
    const std::string name = file.filename();
    const Descriptor attachment = OpenOwn(attachments.Get(), name.c_str(), O_RDONLY);
    if (!attachment || listed.count(name)) continue;
    const std::string bytes = std::to_string(SizeOf(attachment.Get()));
    if (unlisted.empty()) text += std::string("\n") + kFilesHeading + "\n";
    text += EscapeKey(name) + ": " + bytes + "\n";
    unlisted += std::string(kAttachmentFolder) + "/" + EscapeKey(name) + ": " + bytes +
                " bytes kept, perhaps not all: the process that wrote the report ended before the report was whole\n";
  }
  return text + "\n" + kIncompleteHeading + "\n" + kReportFile + ": " + std::to_string(whole) + " of " +
         std::to_string(contents.size()) + kAbandonedNote + "\n" + unlisted;
}

/// A report that a process left unfinished when it died, as one killed in the middle of a crash. Its finished
/// report.txt takes the place of the old one only once it is whole, so a disk that is still full leaves the report
/// as it was; and a start that ended before the folder had its new name leaves only that to do.
void FinishAbandoned(const DumpFolder& dumps, const fs::path& report) {
  const Descriptor folder = OpenOwn(dumps.descriptor.Get(), report.filename().c_str(), O_RDONLY | O_DIRECTORY);
  const Descriptor text = folder ? OpenOwn(folder.Get(), kReportFile, O_RDONLY) : Descriptor();
  // The process that writes a report holds the lock until it has finished it. Another start may have finished it
  // since this one opened it, and then it has another name.
  if (!text || flock(text.Get(), LOCK_EX | LOCK_NB) != 0 || !IsStill(dumps, report, folder.Get())) return;
  const std::optional<std::string> contents = ReadAll(text.Get(), kMaxReportTextSize);
  if (!contents) return;

  if (!HasAbandonedEnding(*contents)) {
    const SafeText finishing(kReportFile, ".end");
    const Descriptor finished_text = CreateFresh(folder.Get(), finishing);
    if (!finished_text || !platform::WriteAll(finished_text.Get(), FinishedText(report, folder.Get(), *contents)) ||
        renameat(folder.Get(), finishing.c_str(), folder.Get(), kReportFile) != 0) {
      unlinkat(folder.Get(), finishing.c_str(), 0);
      return;
    }
  }

  const bool is_crash =
      contents->find("\nkind: crash\n") != std::string::npos || contents->find('\n') == std::string::npos;
  fs::path finished = report;
  finished.replace_extension(is_crash ? kCrashExtension : kPostedExtension);
  if (renameat(dumps.descriptor.Get(), report.filename().c_str(), dumps.descriptor.Get(),
               finished.filename().c_str()) != 0) {
    return;
  }
  Complain(SafeText("finished the report ", finished.filename().native(), " that a process left"));
}

}  // namespace

void TendReports() {
  const DumpFolder dumps;
  if (!dumps.descriptor) return;
  for (const fs::path& report : Reports(dumps, kUnfinishedExtension)) FinishAbandoned(dumps, report);
  for (const char* extension : {kCrashExtension, kPostedExtension, kUnfinishedExtension}) {
    RemoveOldest(dumps, extension);
  }
  const Settings& settings = Settings::Instance();
  if (settings.uploads && !settings.Url().empty() && !FinishedReports(dumps).empty()) SendAllSoon();
}

}  // namespace halvo::crash
