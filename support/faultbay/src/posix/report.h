#pragma once

#include <string_view>

#include "platform/descriptor.h"
#include "safe_text.h"

namespace halvo::crash {

// A report is a folder. Its extension says what it is.
inline constexpr char kCrashExtension[] = ".crash";
inline constexpr char kPostedExtension[] = ".posted";
inline constexpr char kUnfinishedExtension[] = ".part";

inline constexpr char kReportFile[] = "report.txt";
inline constexpr char kAttachmentFolder[] = "files";

/// A new file that only the user may read, where nothing had the name; never through a link. Safe in a signal handler.
platform::Descriptor CreateNew(const SafeText& path);
/// The same after removing whatever had the name.
platform::Descriptor CreateFresh(const SafeText& path);

/// Writes one report with nothing but system calls, so a signal handler may use it. What fails is left out.
class Report {
 public:
  /// Makes the folder and writes the first lines.
  explicit Report(std::string_view kind);

  void Write(std::string_view text) const { platform::WriteAll(text_.Get(), text); }

  template <class... Pieces>
  void WriteLine(const Pieces&... pieces) const {
    Write(SafeText(pieces..., "\n"));
  }

  /// The calling thread's frames, innermost first, from the one that was at `first_address` (0: from here).
  void WriteStack(std::uintptr_t first_address = 0) const;

  /// An empty attachment. Its name cannot lead out of the folder or replace another attachment.
  platform::Descriptor NewAttachment(std::string_view name) const;
  void AttachCopy(std::string_view name, std::string_view path) const;

  /// Only now will the report be uploaded.
  void Finish(const char* extension) const;

 private:
  SafeText path_;  ///< Without an extension.
  platform::Descriptor text_;
};

}  // namespace halvo::crash
