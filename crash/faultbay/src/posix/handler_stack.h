#pragma once

namespace halvo::crash {

/// Gives the calling thread a stack of its own to handle signals on, so that it can report a stack overflow, unless it
/// has a large enough one already. The main thread gets it from `InstallCrashHandler`; every thread started through
/// `pthread_create` afterwards, by whichever library, gets one as it starts and keeps it until it has ended, past its
/// thread-local destructors. A thread that ends leaves its stack to the next that starts.
void GiveThreadAHandlerStack();

}  // namespace halvo::crash
