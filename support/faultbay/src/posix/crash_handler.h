#pragma once

#include "posix/report.h"

namespace halvo::crash {

/// Takes over the fatal signals and gives the calling thread a stack to handle them on.
void InstallCrashHandler();

/// Whether a run has crashed since the previous call, in whichever process.
bool TakeCrashMark();

/// The report in the making on the crashing thread; null on any other.
const Report* CurrentCrashReport();

}  // namespace halvo::crash
