// Process-wide state in tests: what the product takes at its first use and keeps, and what a test changes and puts
// back. With these, a test binary passes run whole, with its tests in any order.
#pragma once

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "testkit/files.h"

namespace halvo::testkit {

/// One folder for the whole process, which each call empties and makes the working directory. It is for the product's
/// state that takes the working directory at its first use and keeps it: every test that meets such state works here.
const TempDir& FreshWorkDir();

/// Puts the working directory back as it was.
class KeepWorkingDirectory {
 public:
  KeepWorkingDirectory() : path_(std::filesystem::current_path()) {}
  ~KeepWorkingDirectory() { std::filesystem::current_path(path_); }
  KeepWorkingDirectory(const KeepWorkingDirectory&) = delete;
  KeepWorkingDirectory& operator=(const KeepWorkingDirectory&) = delete;

 private:
  std::filesystem::path path_;
};

/// Sets an environment variable, or removes it for no value, and puts back what was there.
class ScopedVariable {
 public:
  ScopedVariable(std::string name, const std::optional<std::string>& value);
  ~ScopedVariable();
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  std::string name_;
  std::optional<std::string> earlier_;
};

/// Runs `body` in a new run of the current test alone, for what only a process that no other test has touched shows:
/// the state that the product makes once. Everything before the call runs again in that process. A failure there fails
/// the test here, with the child's failures in the message.
template <typename Body>
void InAFreshProcess(const Body& body) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // Starts the program anew rather than forking this process.
  EXPECT_EXIT(
      {
        testing::TestPartResultArray results;
        {
          const testing::ScopedFakeTestPartResultReporter reporter(
              testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
          body();
        }
        for (int i = 0; i < results.size(); ++i) std::cerr << results.GetTestPartResult(i) << '\n';
        std::cerr.flush();
        std::_Exit(results.size() == 0 ? 0 : 1);  // Leaves the process-wide objects as they are, as a kill would.
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace halvo::testkit
