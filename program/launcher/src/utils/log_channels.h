// The launcher's log channels. Each is 0 until start-up has registered it.
#pragma once

namespace halvo::channels {

inline unsigned launcher = 0;  ///< The launcher's own lines.
inline unsigned script = 0;    ///< What scripts print, and the error banner.
inline unsigned python = 0;    ///< Script stacks and the profiler.

}  // namespace halvo::channels

namespace halvo::levels {

inline constexpr int kVerbose = -10;  ///< Below what start-up lets through.
inline constexpr int kStartUp = 0;
inline constexpr int kNotice = 30;
inline constexpr int kScriptOutput = 40;
inline constexpr int kScriptError = 50;

}  // namespace halvo::levels
