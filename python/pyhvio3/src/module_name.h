/*
 * Holds the name "hvio3" as one compile-time constant for every includer.
 */
#pragma once

namespace halvo::hvio3 {

inline constexpr char kModuleName[] = "hvio3";

}  // namespace halvo::hvio3
