#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "faultbay/faultbay.h"
#include "safe_text.h"

namespace halvo::crash {

inline constexpr char kSecretParameter[] = "appkey";

/// What the host wants every report to say.
struct Annotations {
  std::map<std::string, std::string> parameters;
  std::set<std::pair<std::string, std::string>> conditions;
  std::string branch;
  std::string extension;
};

/// Lines of report.txt, each cut to `kMaxLineSize` bytes, and how many were cut.
struct ReportLines {
  std::string text;
  std::uint64_t cut_count = 0;
};

/// The log that every crash report attaches, as the host names it: the descriptor that the log is written through,
/// which stays open as long as the process runs, or -1 when the process has none; and the path that it was made at,
/// in the host's form, which may be empty then.
struct CrashLog {
  int descriptor;
  std::string path;
};

/// The library's state. Thread-safe and never destroyed; a signal handler may use whatever takes no lock.
class Settings {
 public:
  static Settings& Instance();

  /// Runs `change` on the annotations, under the lock.
  template <class Change>
  void Annotate(Change change) {
    const std::lock_guard lock(mutex_);
    change(annotations_);
    Publish();
  }

  std::optional<std::string> Parameter(const std::string& key) const;

  /// The annotations as a report shows them.
  ReportLines AnnotationText() const;
  /// The same without a lock. From this call on, no version of the text is freed.
  const ReportLines& AnnotationTextForCrash();

  void SetUrl(std::string url);
  std::string Url() const;

  const std::string dump_directory;
  std::atomic<FaultBayPostCallback> post_callback = nullptr;
  std::atomic<FaultBayCrashCallback> crash_callback = nullptr;
  /// Null until the host names one; an earlier one is never freed, since a crash may be reading it.
  std::atomic<const CrashLog*> crash_log = nullptr;
  std::atomic<bool> uploads = false;
  std::atomic<bool> is_debugging = false;
  std::atomic<bool> dumps_memory = false;
  std::atomic<bool> last_run_crashed = false;
  std::atomic<std::uint64_t> frame_count = 0;
  /// The process that started the library. A child forked from it reports its own crashes but leaves the mark of a
  /// crashed run to it.
  std::atomic<int> starting_process = 0;

 private:
  Settings();
  void Publish();

  mutable std::mutex mutex_;
  Annotations annotations_;
  std::string url_;
  std::atomic<const ReportLines*> annotation_text_ = new ReportLines;
  std::atomic<bool> is_crashing_ = false;
};

/// An outside text as the value of a line "key: value" of a report, which the reader's rule in docs/network.md gives
/// back byte for byte: a backslash, a line feed, a carriage return, every other control character and every byte that
/// is not part of a well-formed UTF-8 character are escaped.
std::string EscapeValue(std::string_view text);
/// The same for the key, where also ':' and a '[' at the start are escaped, so that the first ": " of a line ends the
/// key and no key looks like the heading of a section.
std::string EscapeKey(std::string_view text);

}  // namespace halvo::crash
