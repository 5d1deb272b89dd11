#pragma once

#include <string>

#include "hvfaultbay/path_collector.h"

namespace halvo::client {

/// Arms crash reporting with the game's key and upload host. Throws for a game id that has none.
void SetupCrashReport(const char* game_id);

/// Names the log file for `CollectCrashPaths`, and hands the crash library the descriptor that it is written through;
/// an empty path and -1 when there is none. Main thread only.
void SetCrashLog(const std::string& log_path, int log_descriptor);

/// The crash handler, called while the other threads are stopped. Writes "pytrace.log" with the script stack of the
/// crashing thread, or, if it has none, that of the thread that holds the interpreter lock, into the report and beside
/// the log, and has the report name it as cut when it could not be written whole; then attaches the log.
void CollectCrashPaths(faultbay::PathCollector* paths);

}  // namespace halvo::client
