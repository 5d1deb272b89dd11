#pragma once

#include <string>

#include "hvfaultbay/path_collector.h"

namespace halvo::client {

/// Arms crash reporting with the game's key and upload host. Throws for a game id that has none.
void SetupCrashReport(const char* game_id);

/// Names the log file for `CollectCrashPaths`; empty for none. Main thread only.
void SetCrashLog(const std::string& log_path);

/// The crash handler. Attaches the log and, if some thread was running a script, that thread's stack as "pytrace.log".
void CollectCrashPaths(faultbay::PathCollector* paths);

}  // namespace halvo::client
