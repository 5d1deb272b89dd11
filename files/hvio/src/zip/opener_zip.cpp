/*
 * Presents a zip archive as a read-only opener. LoadZip opens the archive through another opener,
 * and the OpenerZip constructor walks its headers once to fill a map of entries and a sorted list
 * of their names. Lookups bring a path to its standard form and ask the map, while directory
 * questions are answered from a range of the sorted names. A stored entry is streamed from the
 * archive; others are unpacked into memory when they are opened.
 */
#include <algorithm>
#include <span>
#include <unordered_map>

#include "hvio/log_channel.h"
#include "hvio/memory_input.h"
#include "hvio/zip.h"
#include "hvio/zip_format.h"
#include "hvlogbase/log.h"
#include "platform/runtime.h"
#include "zip/input_zip.h"

namespace halvo::io {
namespace {

/// An entry's MS-DOS time and date, read as local standard time.
std::int64_t TimestampOf(const ZipEntry& entry) {
  constexpr int kYearsFrom1900To1980 = 80;
  // Zeroing also sets tm_isdst to 0, which is what makes _mktime64 take the time as standard time.
  std::tm time = {};
  time.tm_mday = entry.dos_date & 0x1F;
  // The date holds the day in 5 bits, the month in 4 and the years since 1980 in 7, while tm_mon
  // counts from 0. So 0x5A21 gives day 1, month 0 and year 45 + 80 = 125, which is 1 January 2025.
  time.tm_mon = (entry.dos_date >> 5 & 0x0F) - 1;
  time.tm_year = (entry.dos_date >> 9) + kYearsFrom1900To1980;
  time.tm_hour = entry.dos_time >> 11;
  time.tm_min = entry.dos_time >> 5 & 0x3F;
  // Seconds are kept in steps of two: the time 0x645C is 12:34 and 28 * 2 = 56 seconds.
  time.tm_sec = (entry.dos_time & 0x1F) * 2;
  return _mktime64(&time);
}

/// Never changes once it is made. A directory is whatever stands before a slash in an entry's name: none is recorded,
/// since one long name could make tens of thousands.
class OpenerZip final : public Opener {
 public:
  explicit OpenerZip(std::unique_ptr<Input> archive) : archive_(std::move(archive)), scheme_(archive_->Path() + "://") {
    WalkZipHeaders(*archive_, 0, archive_->Size(), [this](std::string&& name, const ZipEntry& entry) {
      // When a name occurs twice the first entry wins, and the name is not listed again.
      const auto [recorded, is_new] = entries_.try_emplace(std::move(name), entry);
      // A view of the key stays valid because an unordered_map does not move its elements when it
      // grows.
      if (is_new) sorted_names_.push_back(recorded->first);
    });
    std::ranges::sort(sorted_names_);
  }

  bool IsEmpty() const { return entries_.empty(); }

  OpenerType GetType() override { return OpenerType_Zip; }

  Input* OpenInput(const std::string& path) override {
    const Entries::value_type* found = Find(path);
    if (!found) return nullptr;
    const auto& [name, entry] = *found;
    if (entry.IsStored()) {
      // The entry gets an archive input of its own, so that several open entries do not move each
      // other's position.
      std::unique_ptr<Input> archive(archive_->Reopen());
      return archive ? new InputZip(name, this, std::move(archive), entry) : nullptr;
    }
    auto contents = ReadZipEntry(*archive_, entry, name);
    // The input carries the name from the map rather than the caller's spelling of the path.
    return contents ? new InputMemory(name, this, std::move(contents), entry.uncompressed_size) : nullptr;
  }

  Output* OpenOutput(const std::string&) override { return nullptr; }
  const std::string& Tag() const override { return tag_; }
  const std::string& Scheme() const override { return scheme_; }
  bool ExistsFile(const std::string& path) const override { return Find(path) != nullptr; }

  bool IsDirectory(const std::string& path) const override {
    const auto prefix = DirectoryPrefix(path);
    return prefix && !NamesStartingWith(*prefix).empty();
  }

  bool Standardize(const std::string& path, std::string& out) const override { return StandardizePathASCII(path, out); }

  std::int64_t GetTimestamp(const std::string& path) const override {
    const Entries::value_type* found = Find(path);
    return found ? TimestampOf(found->second) : -1;
  }

  bool CreateDirectories(const std::string&) override { return false; }
  bool Remove(const std::string&) override { return false; }
  bool RemoveAll(const std::string&) override { return false; }

  void ListPathsUnderDirectory(const std::string& dir, std::vector<std::string>& out) const override {
    const auto prefix = DirectoryPrefix(dir);
    if (!prefix) return;
    std::string_view last_directory;
    for (const std::string_view name : NamesStartingWith(*prefix)) {
      // Cuts the name at the first slash after the prefix: with "a/", the name "a/b/x" gives
      // "a/b". Without such a slash the whole name stays.
      const std::string_view child = name.substr(0, name.find('/', prefix->size()));
      // The first test drops the entry "a/" for the directory itself. Names below one subdirectory
      // are neighbours in the sorted list, so comparing with the last directory is enough to list
      // it once.
      if (child.size() == prefix->size() || child == last_directory) continue;
      if (child != name) last_directory = child;
      out.emplace_back(child);
    }
  }

  void ListRelativeFilesUnderDirectory(const std::string& dir, bool recursive,
                                       std::vector<std::string>& out) const override {
    const auto prefix = DirectoryPrefix(dir);
    if (!prefix) return;
    for (const std::string_view name : NamesStartingWith(*prefix)) {
      const std::string_view rest = name.substr(prefix->size());
      // A name that ends with a slash stands for a directory, and an empty rest for the listed
      // directory itself.
      if (rest.empty() || rest.ends_with('/')) continue;
      if (recursive || rest.find('/') == std::string_view::npos) out.emplace_back(rest);
    }
  }

 private:
  using Entries = std::unordered_map<std::string, ZipEntry>;

  /// What the names in a directory start with: "a/b/", or "" for the root.
  static std::optional<std::string> DirectoryPrefix(const std::string& path) {
    std::string prefix;
    if (!StandardizePathASCII(path, prefix)) return std::nullopt;
    // The slash keeps "a" from matching "ab/x".
    return prefix.empty() ? prefix : prefix + '/';
  }

  const Entries::value_type* Find(const std::string& path) const {
    std::string name;
    // An empty name is the root, which has no entry.
    if (!StandardizePathASCII(path, name) || name.empty()) return nullptr;
    const auto found = entries_.find(name);
    return found == entries_.end() ? nullptr : &*found;
  }

  std::span<const std::string_view> NamesStartingWith(std::string_view prefix) const {
    // Names with the same prefix form one run in sorted order, and lower_bound finds its start.
    // Among "a", "a.txt", "a/x", "a/y" and "b", the prefix "a/" gives the run from "a/x" up to,
    // but not including, "b".
    const auto first = std::ranges::lower_bound(sorted_names_, prefix);
    const auto matches = [prefix](std::string_view name) { return name.starts_with(prefix); };
    return {first, std::partition_point(first, sorted_names_.end(), matches)};
  }

  // Has to stand before scheme_, whose initializer asks the archive for its path.
  std::unique_ptr<Input> archive_;
  std::string tag_ = "zip";
  std::string scheme_;
  Entries entries_;
  std::vector<std::string_view> sorted_names_;  ///< The keys of `entries_`.
};

}  // namespace

// Null means a path that was refused, an archive that did not open, or one without entries; the
// last is not logged. The caller owns the result and gives it back through UnloadZip.
Opener* LoadZip(const std::string& path, Opener* opener) {
  std::string standard;
  if (!opener->Standardize(path, standard)) {
    log::LogError(LogChannel, "LoadZip: Invalid zip path format: %s", path.c_str());
    return nullptr;
  }
  std::unique_ptr<Input> archive(opener->OpenInput(standard));
  if (!archive) {
    log::LogError(LogChannel, "LoadZip: Open falied for %s", standard.c_str());
    return nullptr;
  }
  auto zip = std::make_unique<OpenerZip>(std::move(archive));
  return zip->IsEmpty() ? nullptr : zip.release();
}

Opener* LoadZip(const std::string& path) { return LoadZip(path, GetOpener(OpenerType_CFile)); }

// Entries opened from a zip keep a plain pointer to this opener and use it to reopen, so that must
// not happen after this call.
void UnloadZip(Opener* opener) { delete opener; }

}  // namespace halvo::io
