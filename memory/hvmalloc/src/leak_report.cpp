/*
 * Turns groups of leaked allocations into text files. A `Ranking` holds the same groups sorted by
 * count and by size, and the two writers hand these to a `ReportFile`, which builds its whole text
 * in memory and puts it on disk only in its destructor. Leaks go to two files, one for each order;
 * a difference goes to a single file that holds both lists.
 */
#include "leak_report.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "pathtext/pathtext.h"
#include "platform/descriptor.h"
#include "platform/paths.h"

namespace halvo::hvmalloc {
namespace {

constexpr char kDefaultPath[] = "memory_leak.log";

struct SizeUnit {
  std::int64_t bytes;
  const char* name;
};
// Largest first, as `FormatSize` takes the first unit that the size reaches.
constexpr SizeUnit kSizeUnits[] = {{1 << 30, "(GB)"}, {1 << 20, "(MB)"}, {1 << 10, "(KB)"}};

// 1536 gives "1.500000(KB)", while 1023 reaches no unit and gives "1023(Byte)".
std::string FormatSize(std::int64_t size) {
  for (const SizeUnit& unit : kSizeUnits) {
    if (size < unit.bytes) continue;
    const double amount = static_cast<float>(size) / static_cast<float>(unit.bytes);
    char digits[32];
    return std::string(digits, std::to_chars(digits, std::end(digits), amount, std::chars_format::fixed, 6).ptr) +
           unit.name;
  }
  return std::to_string(size) + "(Byte)";
}

/// Before the file name's extension, or at the end when it has none.
std::string WithSuffix(std::string path, const char* suffix) {
  // `insert` throws for a position past the end, hence the minimum.
  return path.insert(std::min(pathtext::ExtensionStart(path), path.size()), suffix);
}

/// Written when it goes, into a new file that only the user may read: whatever had the name before, such as a link
/// that another user planted, is replaced and not followed.
class ReportFile {
 public:
  /// `subject` begins the titles.
  ReportFile(std::string path, std::string subject, const std::vector<LeakGroup>& groups)
      : path_(std::move(path)), subject_(std::move(subject)) {
    std::int64_t size = 0, count = 0;
    for (const LeakGroup& group : groups) {
      size += group.size;
      count += group.count;
    }
    // Reads the member, as the parameter has been moved from.
    WriteTitle(subject_ + " Summury");
    text_ += "Total Leak Size: " + FormatSize(size) + " \nTotal Leak Count: " + std::to_string(count) + '\n';
    WriteTitle("Memory Leak List");
  }
  // A copy would write the file again from its own destructor.
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;

  ~ReportFile() {
    const platform::Descriptor file = platform::CreatePrivateFile(platform::HostPath(path_).c_str());
    if (file) platform::WriteAll(file.Get(), text_);
  }

  void WriteList(const std::vector<LeakGroup>& groups, const char* order) {
    for (std::size_t i = 0; i < groups.size(); ++i) {
      WriteTitle(subject_ + ' ' + std::to_string(i) + " Sort By " + order);
      text_ += "Size: " + FormatSize(groups[i].size) + " \nCount: " + std::to_string(groups[i].count) +
               " \nCallStack:\n" + groups[i].text + " \n";
    }
  }

 private:
  void WriteTitle(const std::string& title) { text_ += "----------------------" + title + "----------------------\n"; }

  std::string path_;
  std::string subject_;
  std::string text_;
};

}  // namespace

// `by_count` is declared first, so it copies the groups before `by_size` takes them over. Groups
// that tie come in no particular order.
Ranking::Ranking(std::vector<LeakGroup> groups) : by_count(groups), by_size(std::move(groups)) {
  std::ranges::sort(by_count, std::greater(), &LeakGroup::count);
  std::ranges::sort(by_size, std::greater(), &LeakGroup::size);
}

void WriteLeakReports(const Ranking& leaks, const std::string& path) {
  const std::string base = path.empty() ? kDefaultPath : path;
  // The temporary dies with this statement, so the first file is written before the second is
  // begun.
  ReportFile(WithSuffix(base, "_by_count"), "Memory Leak", leaks.by_count).WriteList(leaks.by_count, "Count");
  ReportFile(WithSuffix(base, "_by_size"), "Memory Leak", leaks.by_size).WriteList(leaks.by_size, "Size");
}

void WriteDiffReport(const Ranking& added, const std::string& path) {
  ReportFile file(path, "Memory Diff(ADD)", added.by_count);
  file.WriteList(added.by_count, "Count");
  file.WriteList(added.by_size, "Size");
}

}  // namespace halvo::hvmalloc
