#include "platform/directory_watch.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "bytes/reader.h"
#include "platform/descriptor.h"
#include "platform/paths.h"

namespace halvo::platform {
namespace {

constexpr std::uint32_t kWatchMask =
    IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_MOVE | IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;

struct Event {
  int watch;
  std::uint32_t mask;
  std::uint32_t cookie;  ///< The same in both halves of a move.
  std::string name;
};

std::vector<Event> ReadEvents(int queue) {
  std::vector<Event> events;
  std::byte buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
  for (ssize_t size; (size = read(queue, buffer, sizeof buffer)) > 0;) {
    bytes::Reader in(bytes::AsBytes(buffer, size));
    Event event;
    for (std::uint32_t padded_length; in.ReadInto(event.watch, event.mask, event.cookie, padded_length);) {
      const std::string_view padded = in.TakeText(padded_length).value_or("");
      event.name = padded.substr(0, padded.find('\0'));
      events.push_back(event);
    }
  }
  return events;
}

/// The entries of a folder by name, each with whether it is a folder itself and no link.
std::map<std::string, bool> ListFolder(const std::string& path) {
  std::map<std::string, bool> entries;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(path, error); entry != end(entry); entry.increment(error)) {
    entries[entry->path().filename()] = !entry->is_symlink(error) && entry->is_directory(error);
  }
  return entries;
}

}  // namespace

/// inotify watches single folders, so this keeps one watch on each. Names are the host's, relative to the root.
class DirectoryWatch::Tree {
 public:
  explicit Tree(const std::string& host_path)
      : root_(open(host_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)),
        queue_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
        root_path_("/proc/self/fd/" + std::to_string(root_.Get()) + "/./") {
    if (root_ && queue_) WatchFolder("", Entries::kUnreported);
  }

  bool IsWatching() const { return !folders_.empty(); }

  std::vector<DirectoryChange> TakeChanges() {
    const std::vector<Event> events = ReadEvents(queue_.Get());
    for (const Event& event : events) {
      if (event.mask & IN_MOVED_TO) arrivals_[event.cookie] = &event;
    }
    for (const Event& event : events) Handle(event);

    // A listing can only have overtaken events that were queued before it ended, and those come by the next call.
    listed_earlier_ = std::exchange(listed_now_, {});
    return std::exchange(changes_, {});
  }

 private:
  enum class Entries { kUnreported, kReportedAsAdded };

  void Handle(const Event& event) {
    if (event.mask & IN_Q_OVERFLOW) WatchFolder("", Entries::kUnreported);
    if (event.mask & IN_IGNORED) folders_.erase(event.watch);

    const bool is_unpaired_arrival = (event.mask & IN_MOVED_TO) && arrivals_.erase(event.cookie) != 0;
    const std::optional<std::string> name = NameOf(event);
    if (!name) return;

    const bool is_folder = event.mask & IN_ISDIR;
    if (event.mask & (IN_MODIFY | IN_ATTRIB)) Report(FILE_ACTION_MODIFIED, *name);
    if (event.mask & IN_CREATE) Add(*name, is_folder, Entries::kReportedAsAdded);
    if (is_unpaired_arrival) Add(*name, is_folder, Entries::kUnreported);
    if (event.mask & IN_DELETE) Report(FILE_ACTION_REMOVED, *name);
    if (event.mask & IN_MOVED_FROM) Move(*name, TakeDestination(event.cookie), is_folder);
    if (event.mask & (IN_DELETE | IN_MOVED_FROM)) TakeListed(*name);
  }

  /// Nothing for an event about a folder itself, which its parent reports too, or in a folder that has left the tree.
  std::optional<std::string> NameOf(const Event& event) const {
    const auto folder = folders_.find(event.watch);
    if (folder == folders_.end() || event.name.empty()) return std::nullopt;
    return folder->second + event.name;
  }

  std::optional<std::string> TakeDestination(std::uint32_t cookie) {
    const auto arrival = arrivals_.extract(cookie);
    return arrival ? NameOf(*arrival.mapped()) : std::nullopt;
  }

  bool TakeListed(const std::string& name) { return listed_now_.erase(name) + listed_earlier_.erase(name) != 0; }

  void Add(const std::string& name, bool is_folder, Entries entries) {
    if (!TakeListed(name)) Report(FILE_ACTION_ADDED, name);
    if (is_folder) WatchFolder(name, entries);
  }

  void Move(const std::string& from, const std::optional<std::string>& to, bool is_folder) {
    if (to) {
      Report(FILE_ACTION_RENAMED_OLD_NAME, from);
      Report(FILE_ACTION_RENAMED_NEW_NAME, *to);
      if (is_folder) RenameFolder(from, *to);
    } else {
      Report(FILE_ACTION_REMOVED, from);
      if (is_folder) ForgetFolder(from);
    }
  }

  /// Watches a folder and all below it. Only the entries of a folder that was not watched yet are news.
  void WatchFolder(const std::string& name, Entries entries) {
    const int watch = inotify_add_watch(queue_.Get(), (root_path_ + name).c_str(), kWatchMask);
    if (watch < 0) return;

    const std::string prefix = name.empty() ? name : name + '/';
    const bool is_new = folders_.insert_or_assign(watch, prefix).second;
    for (const auto& [entry, is_folder] : ListFolder(root_path_ + name)) {
      if (is_new && entries == Entries::kReportedAsAdded) {
        Report(FILE_ACTION_ADDED, prefix + entry);
        listed_now_.insert(prefix + entry);
      }
      if (is_folder) WatchFolder(prefix + entry, entries);
    }
  }

  void RenameFolder(const std::string& from, const std::string& to) {
    for (auto& [watch, prefix] : folders_) {
      if (prefix.starts_with(from + '/')) prefix.replace(0, from.size(), to);
    }
    // Folders made shortly before the move could not be found under their old names.
    WatchFolder(to, Entries::kReportedAsAdded);
  }

  void ForgetFolder(const std::string& name) {
    std::erase_if(folders_, [&](const auto& folder) {
      if (!folder.second.starts_with(name + '/')) return false;
      inotify_rm_watch(queue_.Get(), folder.first);
      return true;
    });
  }

  void Report(DWORD action, const std::string& name) { changes_.push_back({action, WindowsPath(name)}); }

  Descriptor root_;
  Descriptor queue_;
  std::string root_path_;               ///< Leads to the root wherever that is, and whatever the current directory.
  std::map<int, std::string> folders_;  ///< From each watch to what goes before the names of its entries.

  /// Names reported as added from a listing, whose creation may yet come as an event.
  std::set<std::string> listed_now_, listed_earlier_;

  // During `TakeChanges`.
  std::map<std::uint32_t, const Event*> arrivals_;  ///< Second halves of moves that no first half has claimed.
  std::vector<DirectoryChange> changes_;
};

DirectoryWatch::DirectoryWatch(std::string_view directory) : tree_(std::make_unique<Tree>(HostPath(directory))) {
  if (!tree_->IsWatching()) tree_.reset();
}

DirectoryWatch::~DirectoryWatch() = default;

std::vector<DirectoryChange> DirectoryWatch::TakeChanges() { return tree_->TakeChanges(); }

}  // namespace halvo::platform
