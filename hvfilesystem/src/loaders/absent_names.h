// What a loose-file loader has found missing, so that the next question about the same name needs no system call.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>

namespace halvo::platform {
class DirectoryWatch;
}

namespace halvo::filesystem {

/// Names under a folder that were found missing, kept while a watch on the folder reports no change. Any change
/// anywhere under the folder forgets them all, and a name whose changes the watch would not see (through a link, with
/// "." or "..") is never kept. Without a watch (the host refused one), nothing is kept. Thread-safe.
class AbsentNames {
 public:
  /// `root` is the folder in the file system's standard form; it is watched from the first question on.
  explicit AbsentNames(std::string root);
  ~AbsentNames();

  /// Whether `name`, relative to the root, is known to be missing. Gives the round to hand to `Remember`.
  bool Knows(const std::string& name, std::uint64_t& round);

  /// Keeps `name` as missing, found so since `Knows` gave `round`; nothing when anything changed in between.
  void Remember(const std::string& name, std::uint64_t round);

 private:
  /// Forgets every name when the watch reports a change; starts the watch again when it lost track.
  void Refresh();

  /// Enough for the look-ups of a game's scripts; past it, the names start again from none.
  static constexpr std::size_t kMostNames = 1 << 16;

  std::mutex mutex_;
  const std::string root_;
  std::unique_ptr<platform::DirectoryWatch> watch_;
  bool is_refused_ = false;  ///< The host refused a watch, so each question goes to it.
  std::uint64_t round_ = 0;  ///< Counts the changes seen.
  std::unordered_set<std::string> names_;
};

}  // namespace halvo::filesystem
