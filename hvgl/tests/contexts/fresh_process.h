// For the tests of what a process reads once: the window layer opens its display on first use and keeps it, and the
// drivers read their settings from the environment when they load.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace halvo::gl::testing {

/// Runs `body` in a new run of the test binary, which has opened no display and loaded no driver; its failures fail
/// the test. Whatever the body sets in the environment stays there.
inline void InAFreshProcess(const std::function<void()>& body) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        body();
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace halvo::gl::testing
