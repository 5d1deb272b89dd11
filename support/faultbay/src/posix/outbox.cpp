#include "posix/outbox.h"

#include <fcntl.h>
#include <sys/file.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "http/http.h"
#include "http/worker.h"
#include "posix/report.h"
#include "settings.h"

namespace halvo::crash {
namespace {

namespace fs = std::filesystem;

/// For each extension, so that a flood of posted errors cannot push out a crash.
constexpr std::size_t kMaxReports = 20;

std::vector<fs::path> SortedEntries(const fs::path& folder) {
  std::vector<fs::path> entries;
  std::error_code error;
  for (fs::directory_iterator entry(folder, error), end; entry != end; entry.increment(error))
    entries.push_back(*entry);
  std::sort(entries.begin(), entries.end());
  return entries;
}

/// The oldest first.
std::vector<fs::path> Reports(const char* extension) {
  std::vector<fs::path> reports = SortedEntries(Settings::Instance().dump_directory);
  std::erase_if(reports, [&](const fs::path& path) { return path.extension() != extension; });
  return reports;
}

void Remove(const fs::path& report) {
  std::error_code ignored;
  fs::remove_all(report, ignored);
}

void RemoveOldest(const char* extension) {
  const std::vector<fs::path> reports = Reports(extension);
  for (std::size_t i = 0; i + kMaxReports < reports.size(); ++i) Remove(reports[i]);
}

http::Form FormOf(const fs::path& report) {
  http::Form form;
  form.texts.push_back({kSecretParameter, Settings::Instance().Parameter(kSecretParameter).value_or("")});
  form.files.push_back({"report", report / kReportFile});
  for (const fs::path& file : SortedEntries(report / kAttachmentFolder)) form.files.push_back({"file", file});
  return form;
}

/// False when the server cannot be reached, so that the other reports need not try.
bool Send(const fs::path& report, std::stop_token stop) {
  // Another process in the same directory may be sending it, or may just have done so.
  const platform::Descriptor claim(open((report / kReportFile).c_str(), O_RDONLY | O_CLOEXEC));
  std::error_code ignored;
  if (!claim || flock(claim.Get(), LOCK_EX | LOCK_NB) != 0 || !fs::exists(report, ignored)) return true;

  const Settings& settings = Settings::Instance();
  const http::Result result = http::Post(settings.Url(), FormOf(report), stop);
  if (result.status == http::kStatusOk) Remove(report);
  if (stop.stop_requested()) return false;

  const std::string text = report.filename().string() + (result.error.empty() ? "" : ": " + result.error);
  if (const FaultBayPostCallback callback = settings.post_callback) callback(text.c_str(), result.status);
  return result.status != 0;
}

std::vector<fs::path> FinishedReports() {
  std::vector<fs::path> reports = Reports(kCrashExtension);
  for (fs::path& report : Reports(kPostedExtension)) reports.push_back(std::move(report));
  return reports;
}

void SendAllSoon() {
  static http::Worker worker;
  constinit static std::atomic<bool> is_queued = false;
  if (is_queued.exchange(true)) return;
  worker.Add([](std::stop_token stop) {
    is_queued = false;
    for (const fs::path& report : FinishedReports()) {
      if (!Settings::Instance().uploads || !Send(report, stop)) return;
    }
  });
}

}  // namespace

void TendReports() {
  for (const char* extension : {kCrashExtension, kPostedExtension, kUnfinishedExtension}) RemoveOldest(extension);
  const Settings& settings = Settings::Instance();
  if (settings.uploads && !settings.Url().empty() && !FinishedReports().empty()) SendAllSoon();
}

}  // namespace halvo::crash
