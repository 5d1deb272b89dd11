/*
 * Installs the build with CMake, renames the installed folder and checks that it works from its
 * new place. The tests run the launcher on small games, build separate CMake projects against the
 * moved prefix, and load the plug-ins that result. Answers come back as files that a script
 * writes, as program output, or through the interface registry in the test's own process.
 */
#include <gmock/gmock.h>

#include "game/interface_mgr.h"
#include "game/library_mgr.h"
#include "testkit/files.h"
#include "testkit/process.h"
#include "testkit/process_state.h"

namespace halvo {
namespace {

using testkit::OutputOf;

/// Installs the build in one place and moves it to another.
class InstalledTree : public testing::Test {
 protected:
  InstalledTree() {
    OutputOf({{HALVO_CMAKE, "--install", testkit::BuiltFile(".."), "--prefix", dir / "first"}});
    // After the rename, an absolute path into "first" leads nowhere, so whatever still depends on
    // one fails.
    std::filesystem::rename(dir / "first", dir / "moved");
  }

  testkit::TempDir dir;
};

TEST_F(InstalledTree, RunsAGameWithNothingFromTheBuild) {
  dir.Write("game/script/init.py", R"(
import hvio3
def init(argument):
    with open('maps', 'w') as copy, open('/proc/self/maps') as maps:
        copy.write(maps.read())
)");
  OutputOf({{dir / "moved/bin/launcher"}, dir / "game"});
  // The script has copied the list of files mapped into the launcher's process, which shows where
  // its libraries were loaded from.
  EXPECT_THAT(dir.Read("game/maps"), testing::HasSubstr(dir / "moved/bin/libhvfilesystem.so"));
  EXPECT_THAT(dir.Read("game/maps"), testing::Not(testing::HasSubstr(testkit::BuiltFile(""))));

  testkit::Command python = testkit::Python({"-c", "import hvio3; print(hvio3.__file__)"});
  python.environment["PYTHONPATH"] = dir / "moved/bin";
  EXPECT_THAT(OutputOf(python), testing::StartsWith(dir / "moved/bin/"));
}

TEST_F(InstalledTree, ServesAProjectOutsideTheRepository) {
  std::filesystem::copy(HALVO_TESTS_DIR "/project", dir / "project");
  OutputOf({{HALVO_CMAKE, "-G", "Ninja", "-S", dir / "project", "-B", dir / "out", "-DCMAKE_CXX_COMPILER=" HALVO_CXX,
             "-DCMAKE_PREFIX_PATH=" + dir / "moved"}});
  OutputOf({{HALVO_CMAKE, "--build", dir / "out"}});
  // Every byte of the source picture is 100, so averaging leaves 100.
  EXPECT_EQ(OutputOf({{dir / "out/thumbnail"}}), "8x4 100\n");

  const testkit::ScopedVariable path("PATH", dir / "out");  // Plug-ins are found on PATH.
  ASSERT_TRUE(game::LibraryMgr::Instance()->Start("greeter.dll", /*init=*/true));
  EXPECT_STREQ(static_cast<const char*>(game::InterfaceMgr::Instance()->Query("greeting")), "hello from outside");
}

TEST_F(InstalledTree, LoadsTheExamplePlugInIntoAGame) {
  OutputOf({{HALVO_CMAKE, "-G", "Ninja", "-S", HALVO_EXAMPLES_DIR "/plugin", "-B", dir / "out",
             "-DCMAKE_CXX_COMPILER=" HALVO_CXX, "-DCMAKE_PREFIX_PATH=" + dir / "moved"}});
  OutputOf({{HALVO_CMAKE, "--build", dir / "out"}});
  dir.Write("game/script/init.py", R"(
import greeter
def init(_):
    with open('seen', 'w') as seen:
        print(greeter.greeting(), greeter.attach(), greeter.attach(), greeter.greeting(), file=seen)
)");
  std::filesystem::copy(dir / "out/greeter.so", dir / "game/script");
  OutputOf({{dir / "moved/bin/launcher"}, dir / "game"});
  // The arguments are evaluated from left to right: no greeting before the first attach, a second
  // attach that also succeeds, then the text.
  EXPECT_EQ(dir.Read("game/seen"), "None True True hello from the plug-in\n");
}

}  // namespace
}  // namespace halvo
