#pragma once

#include <cstdint>

#include "hvfaultbay/export.h"

namespace halvo::faultbay {

/// The files to attach to a crash report: up to 5 paths in 1024 bytes. It lives on the crashing thread's stack and
/// allocates nothing.
class HVFAULTBAY_API PathCollector {
 public:
  static constexpr int kMaxPaths = 5;

  PathCollector() = default;
  PathCollector(const PathCollector& other) { *this = other; }
  PathCollector& operator=(const PathCollector& other);

  /// Copies the path. False, with nothing changed, when there is no room.
  bool AddPath(const char* path);

  int GetPathCount() const { return count_; }
  /// The index must be below the count.
  const char* GetPath(int index) const { return entries_[index]; }
  const char** GetPaths() const { return const_cast<const char**>(entries_); }

 private:
  char text_[1024];
  const char* entries_[kMaxPaths];
  std::int32_t count_ = 0;
  std::int32_t next_offset_ = 0;
};

}  // namespace halvo::faultbay
