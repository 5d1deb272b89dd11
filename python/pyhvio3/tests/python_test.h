#pragma once

#include <gmock/gmock.h>

#include <string>

#include "testkit/files.h"

namespace halvo::hvio3 {

/// Runs Python in this process, with the standard library and `import hvio3` at hand. The interpreter starts with the
/// first test and lives as long as the process.
///
/// The statements run in `__main__`, where `DIR` is the test's own directory in the host's form and these are defined:
///   raises(kind, function, *arguments)  asserts an exception of that kind, and gives its text;
///   disposed(function, *arguments)      the same for the error that a method raises for a foreign object;
///   write(relative, contents)           writes a text or bytes file below `DIR`, and gives its path.
class PythonTest : public testing::Test {
 protected:
  PythonTest();

  /// Fails with the traceback of the exception that the statements raised.
  testing::AssertionResult Runs(const std::string& statements);

  const testkit::TempDir dir_;
};

}  // namespace halvo::hvio3
