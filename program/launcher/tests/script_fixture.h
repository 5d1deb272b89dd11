#pragma once

#include <gmock/gmock.h>

#include "game/cpp_game.h"
#include "interpreter/interpreter.h"
#include "python/python.h"
#include "testkit/files.h"
#include "testkit/log_capture.h"
#include "testkit/process_state.h"
#include "utils/directories.h"

namespace halvo::python {

/// A game in the emptied work folder, started up to the point where it would import its first script. The game's file
/// systems take the working directory at their first use, so every test runs in the same folder.
class ScriptTest : public testing::Test {
 protected:
  void SetUp() override { Start(); }
  void TearDown() override { ForgetModules(); }

  void Start() {
    dir_.Write("script/init.py", "");
    utils::SetWorkingDirectory(dir_.Path());
    ASSERT_TRUE(game_.Initialize());
    host_.Tick(nullptr);  // The error count is the host's: it starts afresh with a tick.
    Logged();
  }

  void AddModule(const std::string& name, std::string_view source) {
    dir_.Write("script/" + name + ".py", source);
    added_modules_.push_back(name);
  }

  /// The interpreter is the process's, so the next test that adds a module of the same name has to import it anew.
  void ForgetModules() {
    if (added_modules_.empty() || !Py_IsInitialized()) return;
    const ScriptLock lock(host_);
    for (const std::string& name : added_modules_) {
      if (PyDict_DelItemString(PyImport_GetModuleDict(), name.c_str()) != 0) PyErr_Clear();
    }
  }

  /// Runs statements in __main__, where `raises(Type, function, arguments...)` asserts an exception and gives its text.
  testing::AssertionResult Runs(const std::string& statements) {
    constexpr char kPrelude[] = R"(
def raises(kind, function, *arguments):
    try:
        function(*arguments)
    except kind as error:
        return str(error)
    raise AssertionError(f'no {kind.__name__} for {arguments!r:.200}')
)";
    const ScriptLock lock(host_);
    PyErr_Clear();
    if (PyRun_SimpleString(kPrelude) == 0 && PyRun_SimpleString(statements.c_str()) == 0) {
      return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << testing::PrintToString(Logged());
  }

  /// The lines since the last call.
  std::vector<std::string> Logged() {
    const std::vector<std::string> all = log_.Lines();
    return {all.begin() + std::exchange(lines_seen_, std::ssize(all)), all.end()};
  }

  const testkit::TempDir& dir_ = testkit::FreshWorkDir();
  Python& host_ = *Python::Instance();

 private:
  class BareGame final : public game::CppGame {
    bool LoadScript() override { return Python::Instance()->Init(options_, script_root_.c_str()); }
  } game_;
  const testkit::LogCapture log_;
  std::ptrdiff_t lines_seen_ = 0;
  std::vector<std::string> added_modules_;
};

}  // namespace halvo::python
