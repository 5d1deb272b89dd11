#pragma once

#include "hvfaultbay/path_collector.h"

namespace halvo::faultbay {

/// Attaches each path that the collector takes at once, while it lives. It is made by the crash callback, one at a
/// time on the crashing thread; a path attached in this way stays in the report whatever the host's handler does next.
class CrashCollector {
 public:
  explicit CrashCollector(const PathCollector* paths);
  CrashCollector(const CrashCollector&) = delete;
  CrashCollector& operator=(const CrashCollector&) = delete;
  ~CrashCollector();

  /// Called with each path that `paths` has taken.
  static void OnPathAdded(const PathCollector* paths, const char* path);
};

}  // namespace halvo::faultbay
