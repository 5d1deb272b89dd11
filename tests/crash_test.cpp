#include <csignal>

#include "game_directory.h"

namespace halvo {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::HasSubstr;

class Crash : public GameTest {
 protected:
  /// Runs a script that has to crash, and gives the one report that it leaves.
  fs::path ReportOf(std::string_view source) {
    Write("script/init.py", source);
    EXPECT_EQ(testkit::Run(Launcher()).signal, SIGSEGV);
    std::vector<fs::path> reports(fs::directory_iterator(Path("dumps")), {});
    std::erase_if(reports, [](const fs::path& entry) { return !fs::is_directory(entry); });
    EXPECT_EQ(reports.size(), 1u);
    return reports.at(0);
  }
};

TEST_F(Crash, LeavesTheScriptStackAndTheLogInAReport) {
  const fs::path report = ReportOf(R"(import faultbay
def innermost():
    faultbay.crash()
def между(): innermost()
def init(_):
    print('last words')
    между()
)");
  const std::string file = Path("script/init.py");
  const std::string stack = file + "(3): innermost\n" + file + "(4): между\n" + file + "(7): init\n";
  EXPECT_EQ(testkit::ReadFile(Path("log/pytrace.log")), stack);
  EXPECT_EQ(testkit::ReadFile(report / "files/pytrace.log"), stack);
  EXPECT_THAT(testkit::ReadFile(report / "files" / fs::path(LogFile()).filename()), HasSubstr("last words"));

  const std::string user = testkit::OutputOf({{"id", "-un"}});
  EXPECT_THAT(testkit::ReadFile(report / "report.txt"),
              testing::AllOf(HasSubstr("project: q58\n"), HasSubstr("engine_version: launcher_dump_version\n"),
                             HasSubstr("username: " + user)));
  EXPECT_THAT(RunScript("import faultbay; print(faultbay.is_last_time_crash())"), ElementsAre("True"));
}

TEST_F(Crash, OutsideTheInterpreterLockLeavesOnlyTheLog) {
  const fs::path report = ReportOf("import ctypes; ctypes.CDLL(None)['raise'](11)");
  const std::vector<fs::path> files(fs::directory_iterator(report / "files"), {});
  EXPECT_THAT(files, ElementsAre(report / "files" / fs::path(LogFile()).filename()));
}

}  // namespace
}  // namespace halvo
