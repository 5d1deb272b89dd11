/*
 * Packs path texts into one fixed buffer and points an entry at each, refusing a path that no
 * longer fits. Copying goes through AddPath as well, so CrashCollector is told of each copied path
 * again.
 */
#include "hvfaultbay/path_collector.h"

#include <cstring>

#include "crash_collector.h"

namespace halvo::faultbay {
namespace {

constexpr std::size_t kAlignment = 4;

}  // namespace

PathCollector& PathCollector::operator=(const PathCollector& other) {
  if (this == &other) return *this;
  // Path by path, so that the entries point at this collector's own text.
  count_ = next_offset_ = 0;
  for (int i = 0; i < other.count_; ++i) AddPath(other.entries_[i]);
  return *this;
}

bool PathCollector::AddPath(const char* path) {
  const std::size_t end = next_offset_ + std::strlen(path) + 1;
  if (count_ == kMaxPaths || end > sizeof text_) return false;
  entries_[count_++] = std::strcpy(text_ + next_offset_, path);
  // Rounds up to a multiple of 4: "four" placed at 4 ends at 9, so the next path starts at 12.
  next_offset_ = static_cast<std::int32_t>((end + kAlignment - 1) / kAlignment * kAlignment);
  CrashCollector::OnPathAdded(this, entries_[count_ - 1]);
  return true;
}

}  // namespace halvo::faultbay
