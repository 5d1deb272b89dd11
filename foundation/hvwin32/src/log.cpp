/*
 * Reads the thread's last error into a volatile local, reporting nothing.
 */
#include "hvwin32/log.h"

#include "platform/errors.h"

namespace halvo::win32 {

void CheckLastError(const char*, int) { [[maybe_unused]] const volatile DWORD code = GetLastError(); }

}  // namespace halvo::win32
