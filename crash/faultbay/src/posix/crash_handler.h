#pragma once

#include "posix/report.h"

namespace halvo::crash {

/// Takes over the fatal signals and gives the calling thread a stack to handle them on.
void InstallCrashHandler();

/// Whether a run has crashed since the previous call, in whichever process.
bool TakeCrashMark();

/// The report in the making on the crashing thread; null on any other.
const Report* CurrentCrashReport();

/// A descriptor, closed on exec and the caller's to close, of a new attachment `name` of the report in the making on
/// the crashing thread; -1 on any other thread or when the attachment cannot be made.
int NewCrashAttachment(const char* name);

}  // namespace halvo::crash
