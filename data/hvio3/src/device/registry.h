#pragma once

#include <mutex>

namespace halvo::hvio3 {

/// Makes several calls of the device registry one step for other threads. The lock is recursive.
[[nodiscard]] std::unique_lock<std::recursive_mutex> LockRegistry();

}  // namespace halvo::hvio3
