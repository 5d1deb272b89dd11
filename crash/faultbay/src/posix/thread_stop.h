#pragma once

#include <chrono>

namespace halvo::crash {

/// The signal that stops a thread. No mask that the program sets blocks it. Safe before a sanitizer has set up.
int StopSignal();

/// Has the signal that stops a thread handled. Before any crash. Until a report stops the threads, the signal does
/// what the program's own action for it says.
void InstallThreadStop();

/// Stops every other thread of the process where it stands, in a signal handler, and gives up waiting for them after
/// `limit`. A stopped thread stays in the stop until the process ends. One that blocks the signal, or that starts after
/// the last look, runs on.
void StopOtherThreads(std::chrono::milliseconds limit);

/// For a thread that stops of its own accord, as one that crashes while another reports: it counts as stopped.
[[noreturn]] void StandStill();

}  // namespace halvo::crash
