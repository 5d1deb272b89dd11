// How the calls of this layer fail: `return Fail(ERROR_INVALID_HANDLE);` or `return FailFromErrno(nullptr);`.
#pragma once

#include "platform/errors.h"

namespace halvo::platform {

/// The Windows code that is closest to a POSIX one.
DWORD ErrorFromErrno();

/// Sets the last error and gives the call's failure value.
template <class Result = BOOL>
Result Fail(DWORD code, Result result = FALSE) {
  SetLastError(code);
  return result;
}

template <class Result = BOOL>
Result FailFromErrno(Result result = FALSE) {
  return Fail(ErrorFromErrno(), result);
}

}  // namespace halvo::platform
