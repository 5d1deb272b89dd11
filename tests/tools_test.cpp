// The commands of tools/ and the example's packer, as a newcomer calls them wrongly.
#include <gmock/gmock.h>
#include <unistd.h>

#include <filesystem>

#include "testkit/files.h"
#include "testkit/isolation.h"
#include "testkit/process.h"

namespace halvo {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::StartsWith;

// The canonical form has no ".." or symbolic link in it, so paths built from it hold in whatever
// folder a command runs. It throws if the folder does not exist.
const fs::path kRoot = fs::canonical(fs::path(HALVO_TESTS_DIR) / "..");

/// The program itself, not a wrapper that would look for others in PATH.
std::string Where(const std::string& program) {
  // The -P of bash's type looks only for files in PATH, so it gives a path even for a name that is
  // also a builtin. Python is asked for its own sys.executable, since the file that PATH finds may
  // only start another.
  std::string path = program == "python3.11" ? testkit::OutputOf({{program, "-c", "import sys; print(sys.executable)"}})
                                             : testkit::OutputOf({{"bash", "-c", "type -P " + program}});
  // The newline that ends the output would otherwise become part of the link's target. On empty
  // output find_last_not_of gives npos, npos + 1 wraps to 0, and nothing is erased.
  path.erase(path.find_last_not_of('\n') + 1);
  return path;
}

/// A command of tools/ whose PATH holds only what the commands need before they install, build or run anything: one
/// that gets past its checks then fails at once rather than building this tree inside its own tests.
class Tools : public testing::Test {
 protected:
  Tools() {
    for (const char* program : {"bash", "cat", "ctest", "dirname", "grep", "python3.11", "sed", "tr"}) {
      fs::create_symlink(Where(program), bin_ / program);
    }
    // Under root the log test starts its tool as another user, who has to pass through this folder
    // to find the programs.
    fs::permissions(bin_.Path(), fs::perms::all);
  }

  testkit::Command Tool(const std::string& name, std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), kRoot / "tools" / name);
    return {arguments, "", {{"PATH", bin_.Path()}, {"HALVO_JOBS", "1"}}};
  }

  const testkit::TempDir bin_;
};

TEST_F(Tools, RefuseWhatTheyDoNotKnowWithTheirUsage) {
  const struct {
    const char* tool;
    std::vector<std::string> arguments;
    const char* why;
  } kCases[] = {
      {"run", {"--verbose"}, "unknown option: --verbose"},
      {"run", {"-v", "examples"}, "unknown option: -v"},
      {"run", {"examples", "examples"}, "too many arguments"},
      {"test", {"--frobnicate"}, "unknown option: --frobnicate"},
      {"test", {"release", "-L", "^x$", "--frobnicate"}, "unknown option: --frobnicate"},
      {"test", {"relase"}, "unknown preset: relase"},
      {"bench", {"--list"}, "unknown option: --list"},
      {"bench", {"hvio", "read", "more"}, "too many arguments"},
      {"fuzz", {"-max_len=9"}, "unknown option: -max_len=9"},
      {"format", {"--fix"}, "unknown argument: --fix"},
      {"format", {"--check", "x.cpp"}, "unknown argument: --check x.cpp"},
      {"shuffled", {"--repeat"}, "unknown option: --repeat"},
      {"shuffled", {"release", "x"}, "the seed is a number: x"},
      {"doccheck", {"--all"}, "unknown option: --all"},
      {"doccheck", {"docs/nothing.md"}, "no such page: docs/nothing.md"},
  };
  // The row with "relase" must exit with 2 and an error that begins "test: unknown preset:
  // relase", followed by a line that begins "usage: tools/test ". Standard output stays empty, so
  // a refusal never mixes with a command's results.
  for (const auto& c : kCases) {
    const testkit::Outcome outcome = testkit::Run(Tool(c.tool, c.arguments));
    const std::string why = std::string(c.tool) + ": " + c.why;
    EXPECT_EQ(outcome.exit_code, 2) << why << '\n' << outcome.errors;
    EXPECT_THAT(outcome.errors, StartsWith(why)) << why;
    EXPECT_THAT(outcome.errors, HasSubstr("\nusage: tools/" + std::string(c.tool) + ' ')) << why;
    EXPECT_EQ(outcome.output, "") << why;
  }
}

// Two states are tried in turn on one folder: first the game folder itself cannot be written, then
// it can but the log folder inside it cannot. Each must end with 1 and its own advice.
TEST_F(Tools, RunSaysSoWhenTheGameCouldKeepNoLog) {
  const testkit::TempDir parent;
  const std::string game = parent / "game";
  fs::create_directories(game);
  // The other user must be able to reach the game through its parent, so that only the permissions
  // of the game folder decide the outcome.
  fs::permissions(parent.Path(), fs::perms::all);
  // Root may write anywhere, so the game is someone else's there.
  const bool as_root = geteuid() == 0;
  const auto run_on = [&] {
    const testkit::Command command = Tool("run", {game});
    return testkit::Run(as_root ? testkit::AsUserCommand(testkit::kAttacker, command) : command);
  };

  // The bit goes for owner, group and others alike, so the folder is read-only both to an ordinary
  // owner and to the other user that stands in under root.
  fs::permissions(game, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  testkit::Outcome outcome = run_on();
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_THAT(outcome.errors, StartsWith("run: the launcher cannot make its log folder in " + game +
                                         ", which is read-only to you, so whatever the game prints would be lost."));
  EXPECT_THAT(outcome.errors, HasSubstr("copy the game into a folder of your own"));

  fs::permissions(game, fs::perms::owner_write, fs::perm_options::add);
  // The order matters under root: the game changes hands first and the log folder is made
  // afterwards, so the game is the other user's while its log folder is still root's.
  if (as_root) testkit::GiveTo(game, testkit::kAttacker);
  fs::create_directory(game + "/log");
  // Without root both folders belong to the user who runs the test, so the log folder has to lose
  // its write bit explicitly.
  if (!as_root) fs::permissions(game + "/log", fs::perms::owner_write, fs::perm_options::remove);
  outcome = run_on();
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_THAT(outcome.errors,
              StartsWith("run: the launcher cannot write its log into " + game + "/log, so whatever the game prints"));
  EXPECT_THAT(outcome.errors, HasSubstr("or remove it"));
  // The bit comes back before the temporary folder is removed, since entries of a folder without
  // it could not be deleted. The checks above do not end the test when they fail, so this line is
  // still reached.
  fs::permissions(game + "/log", fs::perms::owner_write, fs::perm_options::add);
}

/// The example's packer, run by the system's Python with the build's modules.
testkit::Outcome Pack(const std::string& folder, const std::string& package) {
  testkit::Command command = testkit::Python({kRoot / "examples/pack.py", folder, package});
  // The packer imports a built module, which Python finds through this path. An insert leaves an
  // entry that is already there as it is.
  command.environment.insert({"PYTHONPATH", fs::canonical(testkit::BuiltFile("."))});
  return testkit::Run(command);
}

TEST(PackScript, PacksEveryFileButCachesAndRefusesAFolderWithNone) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the system's interpreter cannot load a sanitised library";
#endif
  const testkit::TempDir scratch;
  // This folder exists but holds nothing except a cache, so the packer must treat it as empty.
  scratch.Write("cache/__pycache__/init.cpython-311.pyc", "stale");
  scratch.Write("game/init.py", "def init(_): pass");
  scratch.Write("game/levels/data.json", "[1]");
  scratch.Write("game/__pycache__/init.cpython-311.pyc", "stale");
  const struct {
    std::string folder;
    std::string says;
  } kCases[] = {
      {scratch / "helo", "pack.py: there is no folder " + scratch / "helo"},
      {scratch / "game/init.py", "pack.py: there is no folder " + scratch / "game/init.py"},
      {scratch / "cache", "pack.py: " + scratch / "cache" + " holds no file, so there is nothing to pack"},
  };
  for (const auto& c : kCases) {
    const testkit::Outcome outcome = Pack(c.folder, scratch / "x/launcher.hpk");
    EXPECT_EQ(outcome.exit_code, 1) << c.folder;
    EXPECT_EQ(outcome.errors, c.says + '\n');
    // The package's folder does not exist beforehand, so this shows that a refusal comes before
    // anything is created.
    EXPECT_FALSE(fs::exists(scratch / "x")) << c.folder;
  }

  // The packer has to make the folder x itself. A failure ends the test here, as there would be no
  // package to read back.
  ASSERT_TRUE(Pack(scratch / "game", scratch / "x/launcher.hpk").Succeeded());
  // The entry is asked for with a backslash although the file was written under "levels/": four
  // backslashes here are two in the Python source and one in the name.
  testkit::Command read =
      testkit::Python({"-c",
                       "import hvio3, sys\nreader = hvio3.HpkReader()\nassert reader.open(sys.argv[1])\n"
                       "print(len(reader.get_index_list()), reader.load_file('levels\\\\data.json'), end='')",
                       scratch / "x/launcher.hpk"});
  read.environment.insert({"PYTHONPATH", fs::canonical(testkit::BuiltFile("."))});
  // Two entries are init.py and levels/data.json; a packed cache would make it three. The print
  // adds no newline, so the text must match exactly.
  EXPECT_EQ(testkit::OutputOf(read), "2 b'[1]'");
}

}  // namespace
}  // namespace halvo
