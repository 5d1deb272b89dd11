#pragma once

namespace halvo::hvio3 {

/// How many containers may lie one inside another, in every format that this library reads. Deeper input is refused,
/// so that it cannot exhaust the call stack.
inline constexpr int kMaxNestingDepth = 512;

}  // namespace halvo::hvio3
