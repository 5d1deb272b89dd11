/*
 * Keeps a set of missing names that holds only while a directory watch reports no change. `Knows`
 * and `Remember` lock the mutex and bring the set up to date through `Refresh`. The round that
 * passes from one to the other reveals a change that came while the caller was looking at the
 * disk.
 */
#include "loaders/absent_names.h"

#include "platform/directory_watch.h"

namespace halvo::filesystem {

AbsentNames::AbsentNames(std::string root) : root_(std::move(root)) {}

// Defined here because `unique_ptr` needs the complete `DirectoryWatch` to delete it, and the
// header only declares it.
AbsentNames::~AbsentNames() = default;

void AbsentNames::Refresh() {
  if (!watch_ && !is_refused_) {
    watch_ = std::make_unique<platform::DirectoryWatch>(root_);
    if (!*watch_) watch_.reset();
    is_refused_ = !watch_;
    names_.clear();
    // Names looked up before this watch began could have changed unseen, so their round must no
    // longer match.
    ++round_;
    return;
  }
  if (!watch_) return;
  const bool changed = !watch_->TakeChanges().empty();
  const bool lost_track = watch_->TakeLostTrack();
  if (changed || lost_track) {
    names_.clear();
    ++round_;
  }
  // The next question watches the folder at the root's path again, whatever became of the old one.
  if (lost_track) watch_.reset();
}

bool AbsentNames::Knows(const std::string& name, std::uint64_t& round) {
  const std::lock_guard lock(mutex_);
  Refresh();
  // The first call may have dropped a watch that lost track; this one starts its successor at
  // once.
  if (!watch_) Refresh();
  round = round_;
  return watch_ && names_.contains(name);
}

void AbsentNames::Remember(const std::string& name, std::uint64_t round) {
  const std::lock_guard lock(mutex_);
  if (!watch_) return;
  Refresh();
  if (round != round_ || !watch_ || !watch_->Covers(name)) return;
  if (names_.size() >= kMostNames) names_.clear();
  names_.insert(name);
}

}  // namespace halvo::filesystem
