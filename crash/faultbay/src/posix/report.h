#pragma once

#include <cstdint>
#include <string_view>

#include "platform/descriptor.h"
#include "safe_text.h"
#include "settings.h"

namespace halvo::crash {

// A report is a folder. Its extension says what it is.
inline constexpr char kCrashExtension[] = ".crash";
inline constexpr char kPostedExtension[] = ".posted";
inline constexpr char kUnfinishedExtension[] = ".part";

inline constexpr char kReportFile[] = "report.txt";
inline constexpr char kAttachmentFolder[] = "files";

/// Of a longer file, an attachment keeps the end, where a log holds the crash.
inline constexpr std::uint64_t kMaxAttachmentSize = 8 << 20;
/// An upload sends no report.txt that is longer, and no more attachments than these.
inline constexpr std::uint64_t kMaxReportTextSize = 4 << 20;
inline constexpr std::size_t kMaxAttachments = 32;

/// The headings of the sections that list the attachments and what is missing from a report.
inline constexpr char kFilesHeading[] = "[files]";
inline constexpr char kIncompleteHeading[] = "[incomplete]";

/// A line on standard error, the only log that the library has. Safe in a signal handler.
void Complain(const SafeText& line);

/// The folder of reports, made if need be and `make` says so, and opened without following a link. It has to belong
/// to the user, and is made the user's alone if others could use it. Otherwise it gives an empty descriptor and
/// complains. Safe in a signal handler.
platform::Descriptor OpenDumpFolder(bool make = true);

/// A new file below `folder` that only the user may read, where nothing had the name; never through a link. Safe in a
/// signal handler.
platform::Descriptor CreateNew(int folder, const SafeText& path);
/// The same after removing whatever had the name.
platform::Descriptor CreateFresh(int folder, const SafeText& path);

/// The last line of [incomplete] that a start writes as it finishes a report that a process left, up to its count.
inline constexpr char kAbandonedNote[] = " bytes kept: the process that wrote it ended before it was whole";

/// Writes one report with nothing but system calls, so a signal handler may use it. It checks each write: what is
/// cut or missing is named in the section [incomplete], and a report whose report.txt could not be written whole stays
/// unfinished. Not thread-safe.
class Report {
 public:
  /// Makes the folder and writes the first lines. The report holds a lock on report.txt until it is finished.
  explicit Report(std::string_view kind);

  /// Whether the folder and its report.txt were made. Without them every call does nothing.
  explicit operator bool() const { return static_cast<bool>(text_); }

  void Write(std::string_view text) const;
  /// Lines made beforehand, with the count of those that were cut.
  void Write(const ReportLines& lines) const {
    cut_lines_ += lines.cut_count;
    Write(lines.text);
  }

  /// Cuts a line that is too long between whole characters and escapes, and keeps its line feed.
  template <class... Pieces>
  void WriteLine(const Pieces&... pieces) const {
    const SafeLine line(pieces...);
    if (line.WasCut()) ++cut_lines_;
    Write(SafeText(line.Body(), "\n"));
  }

  /// The calling thread's frames, innermost first, from the one that was at `first_address` (0: from here).
  void WriteStack(std::uintptr_t first_address = 0) const;

  /// Copies a file, at most its last `kMaxAttachmentSize` bytes. A file that this process has open under the path is
  /// read through that descriptor, so that it is found even when its name has gone.
  void AttachCopy(std::string_view name, std::string_view path) const;
  /// The same with what an open descriptor holds, from its start.
  void AttachFrom(std::string_view name, int descriptor) const;
  /// An attachment with the given bytes.
  void AttachData(std::string_view name, std::string_view data) const;
  /// An empty attachment to write into, which the report lists as it is finished. Empty when there is no room left,
  /// which [incomplete] notes.
  platform::Descriptor NewAttachment(std::string_view name) const;
  /// For the attachment that `NewAttachment` gave last: it holds less than the `size` bytes that it should have, for
  /// the reason `error` (an errno value).
  void CutAttachment(std::uint64_t size, int error) const;
  /// For a step that met a signal, or ran out of time, while the attachment that `NewAttachment` gave last was being
  /// written: [incomplete] says so.
  void NoteCutShort(std::string_view why) const;
  /// The log from the descriptor that the process writes it through, or a note that it is missing; once.
  void AttachLog() const;

  /// Only now will the report be uploaded, if its report.txt is whole.
  void Finish(const char* extension) const;

  /// The folder of reports that this report is in.
  int DumpFolder() const { return dumps_.Get(); }

 private:
  static constexpr std::size_t kMaxProblems = 16;
  static constexpr std::size_t kMaxNameSize = 200;

  struct Problem {
    char file[kMaxNameSize + 16];
    std::uint64_t kept, size;
    char why[128];
  };

  struct Attachment {
    char name[kMaxNameSize + 16];
    int descriptor;
  };

  /// The attachment's file and its final name.
  platform::Descriptor CreateAttachment(std::string_view name, SafeText& final_name) const;
  void CopyRange(int source, std::uint64_t start, std::uint64_t size, std::string_view name) const;
  void ListAttachment(std::string_view final_name, std::uint64_t size) const;
  void NoteProblem(std::string_view file, std::uint64_t kept, std::uint64_t size, std::string_view why) const;
  void WriteProblems() const;

  platform::Descriptor dumps_;
  SafeText name_;  ///< Below the dump folder, without an extension.
  platform::Descriptor text_;

  mutable bool text_failed_ = false;
  mutable int text_error_ = 0;
  mutable std::uint64_t cut_lines_ = 0;
  mutable bool lists_files_ = false;
  mutable std::size_t attachment_count_ = 0;
  mutable Problem problems_[kMaxProblems] = {};
  mutable std::size_t problem_count_ = 0;
  mutable Attachment open_attachment_ = {};
  mutable bool has_log_ = false;
};

}  // namespace halvo::crash
