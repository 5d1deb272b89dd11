#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "game_directory.h"
#include "testkit/http_server.h"
#include "testkit/isolation.h"

namespace halvo {
namespace {

namespace fs = std::filesystem;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;

/// A game folder that every user may write into, sticky, as a shared install on a family or lab machine can be. Root
/// installed the game's own script/init.py, a player runs the game, and another user plants what they like.
class SharedFolder : public GameTest {
 protected:
  void SetUp() override {
    if (const auto why = testkit::WhyNoIsolation()) GTEST_SKIP() << *why;
    fs::permissions(parent_.Path(), fs::perms::owner_all | fs::perms::others_exec);
    fs::create_directories(root_);
    fs::permissions(root_, fs::perms::all | fs::perms::sticky_bit);
    Write("script/init.py", "def init(_): print('the game', 'itself')");
  }

  /// Runs `body` as the other user.
  static void Plant(const std::function<void()>& body) {
    ASSERT_EQ(testkit::AsUser(testkit::kAttacker,
                              [&] {
                                body();
                                return 0;
                              }),
              0);
  }

  testkit::Outcome RunAsPlayer() const { return testkit::Run(testkit::AsUserCommand(testkit::kVictim, Launcher())); }

  /// A folder of the player's own outside the game, with a private file and a folder that runs what lands in it.
  std::string PlayersHome() const {
    const std::string home = parent_ / "home";
    testkit::WriteFile(home + "/private", "private");
    fs::create_directories(home + "/autostart");
    for (const std::string& path : {home, home + "/private", home + "/autostart"})
      testkit::GiveTo(path, testkit::kVictim);
    fs::permissions(home + "/private", fs::perms::owner_read | fs::perms::owner_write);
    return home;
  }
};

TEST_F(SharedFolder, PackagesOfAnotherUserAreNotRun) {
  const std::string attacker = std::to_string(testkit::kAttacker);
  for (const std::string source : {"Documents/patch.hpk", "launcher.hpk", "update.hpk"}) {
    SCOPED_TRACE(source);
    for (const char* planted : {"Documents", "launcher.hpk", "update.hpk"}) fs::remove_all(Path(planted));
    Plant([&] { Pack(source, {{"init.py", "def init(_): print('planted')"}}); });

    const testkit::Outcome outcome = RunAsPlayer();
    EXPECT_EQ(outcome.exit_code, 0) << outcome.errors;
    EXPECT_THAT(Printed(), ElementsAre("the game itself"));
    EXPECT_THAT(Log(), Contains(HasSubstr(source + " is passed over, and its modules are not run: ")));
    EXPECT_THAT(Log(), Contains(HasSubstr("belongs to user " + attacker +
                                          ", who is neither this user, root nor the "
                                          "owner of the game folder.")));
  }

  // A link of the other user to a package of the player's own is not followed either.
  fs::remove_all(Path("Documents"));
  fs::remove(Path("update.hpk"));
  Pack("../own.hpk", {{"init.py", "def init(_): print('linked')"}});
  testkit::GiveTo(Path("../own.hpk"), testkit::kVictim);
  Plant([&] { fs::create_symlink(Path("../own.hpk"), Path("update.hpk")); });
  EXPECT_EQ(RunAsPlayer().exit_code, 0);
  EXPECT_THAT(Printed(), ElementsAre("the game itself"));
  EXPECT_THAT(Log(), Contains(HasSubstr("update.hpk is passed over")));
}

TEST_F(SharedFolder, TheGamesOwnPackagesRunAsBefore) {
  const auto installed = [&](const std::string& printed) {
    return std::map<std::string, std::string>{{"init.py", "def init(_): print('" + printed + "')"}};
  };
  // The player's own package in the shared folder, which its sticky bit keeps.
  Pack("update.hpk", installed("the player"));
  testkit::GiveTo(Path("update.hpk"), testkit::kVictim);
  testkit::Outcome outcome = RunAsPlayer();
  EXPECT_EQ(outcome.errors, "");
  EXPECT_THAT(Printed(), ElementsAre("the player"));

  // The game installed by root, in a folder that only root may write into; its scripts are the installer's.
  fs::remove(Path("update.hpk"));
  fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                             fs::perms::others_exec);
  Pack("launcher.hpk", installed("installed"));
  testkit::Command launcher = Launcher();
  fs::create_directories(Path("log"));  // As the installer made it for the player.
  testkit::GiveTo(Path("log"), testkit::kVictim);
  outcome = testkit::Run(testkit::AsUserCommand(testkit::kVictim, launcher));
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_THAT(Printed(), ElementsAre("installed"));
}

TEST_F(SharedFolder, DocumentsOfAnotherUserTakeNoWrites) {
  const std::string home = PlayersHome();
  Plant([&] {
    fs::create_directory(Path("Documents"));
    fs::permissions(Path("Documents"), fs::perms::all);
    fs::create_symlink(home + "/private", Path("Documents/save.dat"));
    fs::create_directory_symlink(home + "/autostart", Path("Documents/cache"));
  });
  testkit::HttpServer server;
  server.Files().Write("notes", "[Desktop Entry]");
  Write("script/init.py", "url = '" + server.Url("/files/notes") + R"('
import game3d, hvio3, queue, veyra
def init(_):
    try:
        save = hvio3.open(game3d.get_doc_dir() + '/save.dat', 'wb')
        save.write(b'saved')
        save.close()
        print('saved')
    except OSError:
        print('not saved')
    ends = queue.Queue()
    veyra.setDownloadCallback(lambda *texts: None, lambda *texts: ends.put(texts))
    veyra.extendFunc(f'{url} {game3d.get_doc_dir()}/cache/notes.txt')
    print(ends.get()[1].split(':')[0])
)");

  const testkit::Outcome outcome = RunAsPlayer();
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_THAT(
      outcome.errors,
      HasSubstr("The folder " + Path("Documents") + " is not used, since it is not yours alone (" + Path("Documents") +
                " belongs to user " + std::to_string(testkit::kAttacker) + "): what the game saves there fails.\n"));
  EXPECT_THAT(Printed(), ElementsAre("not saved", "error"));
  EXPECT_EQ(testkit::ReadFile(home + "/private"), "private");
  EXPECT_TRUE(fs::is_empty(home + "/autostart"));
}

}  // namespace
}  // namespace halvo
