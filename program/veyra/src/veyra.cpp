/*
 * Runs the queued downloads on a worker thread and reports them to the listener. `extendFunc`
 * parses the request on the caller's thread and queues it; the worker then runs `Download`, which
 * calls `Fetch` and turns its result into the final event. `Fetch` streams the body into a
 * `PartialFile` and commits it only after a good status. The threads share just the listener and
 * the limit, both atomic.
 */
#include "veyra/veyra.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "http/http.h"
#include "http/worker.h"
#include "platform/paths.h"
#include "posix/partial_file.h"

namespace KitwellVeyra {
namespace {

namespace fs = std::filesystem;
namespace http = halvo::http;
using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kProgressInterval(100);

// Both are initialised at compile time, so code that runs before `main` may already set them.
constinit std::atomic<IKitwellDownloadListener*> current_listener = nullptr;
constinit std::atomic<std::uint64_t> download_limit = HALVO_DOWNLOAD_LIMIT;

struct Request {
  std::string url;
  std::string destination;  ///< As the caller wrote it.
  fs::path path;            ///< Made absolute at once, since the current directory may change while it waits.
};

Request Parse(const std::string& text) {
  // Only the first blank separates, so the destination may contain more: "U my file" gives "U" and
  // "my file".
  const std::size_t blank = text.find(' ');
  if (blank == std::string::npos) return {text, "", ""};
  const std::string destination = text.substr(blank + 1);
  std::error_code ignored;
  // On an error `absolute` gives an empty path, which `Fetch` turns down for having no file name.
  return {text.substr(0, blank), destination, fs::absolute(halvo::platform::HostPath(destination), ignored)};
}

/// Passes on a few of the many steps of a transfer, and always the last.
class ProgressReporter {
 public:
  explicit ProgressReporter(std::string destination) : destination_(std::move(destination)) {}

  void operator()(std::uint64_t received, std::uint64_t total) {
    // At 2000 of 3000 bytes an event waits for the interval, but 3000 of 3000 passes at once. A
    // repeated count is dropped.
    if (received == reported_ || (received != total && Clock::now() < next_report_)) return;
    reported_ = received;
    next_report_ = Clock::now() + kProgressInterval;
    const std::string text = std::to_string(received) + ' ' + std::to_string(total) + ' ' + destination_;
    // Read once, so that the check and the call use the same pointer even if the listener is
    // replaced in between.
    if (IKitwellDownloadListener* listener = current_listener) listener->onProgress(text.c_str());
  }

 private:
  std::string destination_;
  std::uint64_t reported_ = 0;
  Clock::time_point next_report_;
};

/// Gives the reason when it fails.
std::optional<std::string> Fetch(const Request& request, std::stop_token stop) {
  constexpr char kCannotWrite[] = "cannot write the destination";
  const bool is_web_url = request.url.starts_with("http://") || request.url.starts_with("https://");
  if (!is_web_url || !request.path.has_filename()) return "expected an http or https URL, a blank and a file";

  PartialFile file(request.path.string());
  // Comes before `IsGood`, which is false after a refusal too and would lose the reason.
  if (!file.Refusal().empty()) return std::string(kCannotWrite) + ": " + file.Refusal();
  if (!file.IsGood()) return kCannotWrite;
  const auto store = [&](std::string_view piece) { return file.Append(piece); };
  const http::Receiver receiver = {store, ProgressReporter(request.destination), download_limit};
  const http::Result result = http::Get(request.url, receiver, stop);

  // Checked before the transfer's result: when a write fails, the outcome should name the
  // destination, not the transfer that broke off because of it.
  if (!file.IsGood()) return kCannotWrite;
  if (result.status == 0) return result.error;
  // The body of an error page is in the partial file by now; without `Commit` the destructor
  // removes it.
  if (result.status != http::kStatusOk) return "status " + std::to_string(result.status);
  if (!file.Commit()) return kCannotWrite;
  return std::nullopt;
}

void Download(const Request& request, std::stop_token stop) {
  // The partial file is already renamed or removed when `Fetch` returns, so the listener finds the
  // folder in its final state.
  const auto failure = Fetch(request, stop);
  IKitwellDownloadListener* listener = current_listener;
  if (!listener || stop.stop_requested()) return;
  // The temporary text lives until the end of this statement, and so through the whole call.
  listener->onFinished(request.destination.c_str(), failure ? ("error: " + *failure).c_str() : "ok");
}

class Downloader final : public IKitwellDownloadInterface {
  void setDownloadListener(IKitwellDownloadListener* listener) override { current_listener = listener; }

  void extendFunc(const char* text) override {
    static http::Worker worker;
    // `Parse` runs here, not on the worker, so `text` need not outlive the call.
    worker.Add([request = Parse(text)](std::stop_token stop) { Download(request, stop); });
  }
};

}  // namespace

std::uint64_t GetDownloadLimit() { return download_limit; }
void SetDownloadLimit(std::uint64_t bytes) { download_limit = bytes; }

IKitwellDownloadListener::IKitwellDownloadListener() = default;
IKitwellDownloadListener::~IKitwellDownloadListener() = default;

IKitwellDownloadInterface* IKitwellDownloadInterface::getDLInst() {
  static Downloader downloader;
  return &downloader;
}

}  // namespace KitwellVeyra
