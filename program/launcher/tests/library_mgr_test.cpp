#include "game/library_mgr.h"

#include <gmock/gmock.h>

#include "game/interface_mgr.h"
#include "programs/sample_plugin.h"
#include "python/host_module.h"
#include "testkit/files.h"
#include "testkit/log_capture.h"

namespace halvo::game {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::MatchesRegex;

TEST(InterfaceMgr, ANameStandsForWhatWasRegisteredLast) {
  InterfaceMgr registry;
  int first = 0, second = 0;
  EXPECT_TRUE(registry.Register("game", &first));
  EXPECT_TRUE(registry.Add("game", &second));
  EXPECT_EQ(registry.Query("game"), &second);
  EXPECT_EQ(registry.Query("Game"), nullptr);
}

class LibraryMgrTest : public testing::Test {
 protected:
  LibraryMgrTest() { InterfaceMgr::Instance()->Register("journal", &journal_); }

  /// A built-in library takes the name only if nothing else has it.
  bool IsKnown(const char* name) {
    return libraries_.AddLibrary(name, python::GetIntf, nullptr)->GetProc(kGetIntf) != python::GetIntf;
  }

  Journal journal_;
  LibraryMgr libraries_;
  testkit::LogCapture log_;
};

TEST_F(LibraryMgrTest, APlugInOnDiskIsLoadedInitialisedAndStartedWithTheRegistry) {
  ILibraryLoader* const library = libraries_.Load("sample_plugin.dll", false);
  ASSERT_NE(library, nullptr);
  EXPECT_THAT(journal_.events, IsEmpty());
  EXPECT_EQ(libraries_.Load("./Sample_Plugin.DLL", true), library);
  EXPECT_TRUE(libraries_.Start("sample_plugin.dll", true));

  EXPECT_THAT(journal_.events, ElementsAre("Init", "Init", "Start"));
  EXPECT_THAT(log_.Lines(),
              ElementsAre(MatchesRegex(R"(Init ./Sample_Plugin.DLL \([0-9]+\))"),
                          MatchesRegex(R"(Init sample_plugin.dll \([0-9]+\))"), "Start sample_plugin.dll"));
  EXPECT_TRUE(IsKnown("sample_plugin.dll"));
}

TEST_F(LibraryMgrTest, ALibraryThatFailsToInitialiseIsForgotten) {
  journal_.refuse = true;
  for (const char* name : {"sample_plugin.dll", "empty_plugin.dll", "missing.dll"}) {
    EXPECT_FALSE(libraries_.Start(name, true)) << name;
    EXPECT_FALSE(IsKnown(name)) << name;
  }
  EXPECT_THAT(journal_.events, ElementsAre("Init"));
}

TEST_F(LibraryMgrTest, ALibraryWithoutAModuleCountsAsStarted) {
  EXPECT_TRUE(libraries_.Start("empty_plugin.dll", false));
}

TEST_F(LibraryMgrTest, UtilsIsNeverLoadedAndLogLibrariesAreNotAnnounced) {
  const testkit::TempDir dir;
  for (const char* copy : {"UTILS.so", "catalog.so"}) {
    dir.Write(copy, testkit::ReadFile(testkit::BuiltFile("sample_plugin.so")));
  }
  setenv("PATH", dir.Path().c_str(), true);
  EXPECT_EQ(libraries_.Load("UTILS.dll", true), nullptr);
  EXPECT_NE(libraries_.Load("catalog.dll", true), nullptr);
  EXPECT_THAT(journal_.events, ElementsAre("Init"));
  EXPECT_THAT(log_.Lines(), IsEmpty());
}

TEST_F(LibraryMgrTest, LongNamesAreToldApartByTheirEnds) {
  const std::string stem(1000, 'x');
  EXPECT_NE(libraries_.AddLibrary((stem + "1").c_str(), python::GetIntf, nullptr),
            libraries_.AddLibrary((stem + "2").c_str(), python::GetIntf, nullptr));
}

}  // namespace
}  // namespace halvo::game
