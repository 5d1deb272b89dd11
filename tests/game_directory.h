#pragma once

#include <gmock/gmock.h>

#include <map>
#include <string>
#include <vector>

#include "testkit/files.h"
#include "testkit/process.h"

namespace halvo {

/// A fresh game directory with an awkward name, and the launcher that runs in it.
class GameTest : public testing::Test {
 protected:
  using Lines = std::vector<std::string>;

  std::string Path(std::string_view relative) const { return root_ + '/' + std::string(relative); }
  void Write(std::string_view relative, std::string_view contents) const;
  /// Zstandard entries, by name.
  void Pack(std::string_view relative, const std::map<std::string, std::string>& files) const;

  /// Without a display. It removes the log of any earlier run.
  testkit::Command Launcher() const;
  /// Runs the launcher to its end, which has to be a quiet one, and gives `Log`.
  Lines Run(const testkit::Command& command) const;
  Lines Run() const { return Run(Launcher()); }
  /// The same for a script/init.py, but gives only `Printed`.
  Lines RunScript(std::string_view source) const;

  std::string LogFile() const;
  /// The log's lines without their time and thread, and without empty ones.
  Lines Log() const;
  /// What the scripts have printed.
  Lines Printed() const;

  const testkit::TempDir parent_;
  const std::string root_ = parent_ / ".spiel é 游戏";
};

}  // namespace halvo
