/*
 * Lays out a game directory, runs the launcher in it and reads its log back. RunScript chains the
 * steps: it writes script/init.py, Run checks the exit code and the error output, and Printed
 * filters the lines from Log. Launcher has to delete the old log folder first, because LogFile
 * takes the first file that is not pytrace.log and cannot tell two runs apart.
 */
#include "game_directory.h"

#include <sstream>

#include "testkit/hpk.h"

namespace halvo {

namespace fs = std::filesystem;

void GameTest::Write(std::string_view relative, std::string_view contents) const {
  testkit::WriteFile(Path(relative), contents);
}

void GameTest::Pack(std::string_view relative, const std::map<std::string, std::string>& files) const {
  testkit::WriteHpk(Path(relative), files, COMPRESS_TYPE_ZSTD);
}

testkit::Command GameTest::Launcher() const {
  fs::create_directories(root_);
  fs::remove_all(Path("log"));
  // The interpreter is never finalised, and a leak checker cannot see what the frames of its threads refer to.
  return {{testkit::BuiltFile("launcher")}, root_, {{"DISPLAY", std::nullopt}, {"LSAN_OPTIONS", "detect_leaks=0"}}};
}

GameTest::Lines GameTest::Run(const testkit::Command& command) const {
  const testkit::Outcome outcome = testkit::Run(command);
  EXPECT_EQ(outcome.exit_code, 0) << "signal " << outcome.signal << '\n' << testing::PrintToString(Log());
  EXPECT_EQ(outcome.errors, "");
  return Log();
}

GameTest::Lines GameTest::RunScript(std::string_view source) const {
  Write("script/init.py", source);
  Run();
  return Printed();
}

std::string GameTest::LogFile() const {
  for (const fs::path& file : fs::directory_iterator(Path("log"))) {
    if (file.filename() != "pytrace.log") return file;
  }
  throw std::runtime_error("there is no log");
}

GameTest::Lines GameTest::Log() const {
  // Only the length counts, which is 17 characters.
  constexpr std::string_view kHeader = "[09:05:03.007] M ";
  std::istringstream log(testkit::ReadFile(LogFile()));
  Lines lines;
  // Lines end in "\r\n": getline stops at '\r' and ignore drops the '\n'. A line without '[' in
  // front is kept whole, and std::min keeps substr in range for a short one.
  for (std::string line; std::getline(log, line, '\r'); log.ignore()) {
    if (!line.empty()) lines.push_back(line.substr(line.starts_with('[') ? std::min(kHeader.size(), line.size()) : 0));
  }
  return lines;
}

GameTest::Lines GameTest::Printed() const {
  constexpr std::string_view kChannel = "[SCRIPT] ";
  Lines printed;
  for (const std::string& line : Log()) {
    if (line.starts_with(kChannel)) printed.push_back(line.substr(kChannel.size()));
  }
  return printed;
}

}  // namespace halvo
