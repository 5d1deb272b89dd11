/*
 * Runs the launcher as a child process on a game folder that each test builds first, and checks
 * what it leaves behind: log lines, printed text, standard streams, exit code and files. The tests
 * follow a start from the first log line through the search for modules and the call of init() to
 * the exit. Scripts print what they see from inside, and the test compares that with fixed text,
 * with the system's Python or with an earlier run. The folder stays for the whole test, so where a
 * test runs the launcher more than once, the order of its writes and removals matters.
 */
#include <filesystem>

#include "game_directory.h"
#include "testkit/isolation.h"

namespace halvo {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::MatchesRegex;
using testing::Not;
using Start = GameTest;

TEST_F(Start, LogsItsStepsAndCallsInit) {
  // One print runs on import and one in init(), which places both around the "Call script" line.
  // init() gets a single empty string, and sys.argv is [''] although an argument is added to the
  // command below.
  Write("script/init.py", "import sys\nprint('imported')\ndef init(*arguments): print(arguments, sys.argv)");
  testkit::Command command = Launcher();
  command.arguments.push_back("--ignored");
  Lines log = Run(command);
  // Another test's launcher may hold the log's port.
  std::erase_if(log, [](const std::string& line) {
    // These lines depend on the machine or on other processes, and the exact list below would fail
    // on them.
    return line.starts_with("ERROR *") || line.starts_with("WARNING *") || line.starts_with("[FILESYSTEM]") ||
           line.starts_with("[launcher] The log is not served");
  });
  EXPECT_THAT(log,
              ElementsAre("[launcher] Initializing client....", "Failed to load utils.dll!",
                          MatchesRegex(R"(\[launcher\] Init python.dll \([0-9]+\))"), "[launcher] Start python.dll",
                          "[SCRIPT] imported", "Call script init.init().", "[SCRIPT] ('',) ['']"));
  EXPECT_TRUE(std::filesystem::is_directory(Path("Documents")));
}

TEST_F(Start, ScriptsHaveTheStandardLibraryThreadsAndPathsThatOpen) {
  // The first line of the script is read back through `__file__`, which must therefore open as a
  // file and decode as UTF-8. Joining the thread fixes the place of its line. Of the socket pair
  // just one end is kept, so the other closes at once and send() hits a broken pipe; unless
  // SIGPIPE is ignored, that would end the process before 'still here'.
  const Lines printed = RunScript(R"(# é
import _multiprocessing, ctypes, hashlib, os, socket, sqlite3, ssl, threading
import C_debug, C_file, faultbay, game3d, hvhpkutils, hvio3, veyra

def init(_):
    thread = threading.Thread(target=print, args=[hashlib.sha256(b'abc').hexdigest()[:8]])
    thread.start()
    thread.join()
    print(open(__file__).readline().strip(), game3d.get_game_id(), faultbay.get_project())
    print(game3d.get_root_dir())
    with open(os.path.join(game3d.get_doc_dir(), 'sauvé.txt'), 'w') as file:
        file.write('游戏')

    lonely = socket.socketpair()[0]
    try:
        lonely.send(b'to nobody')
    except BrokenPipeError:
        print('still here')
)");
  EXPECT_THAT(printed, ElementsAre("ba7816bf", "# é q58 q58", root_, "still here"));
  EXPECT_EQ(testkit::ReadFile(Path("Documents/sauvé.txt")), "游戏");
}

TEST_F(Start, TheEnvironmentHasNoSayInTheInterpreter) {
  // One value per line: index 0 is the hash, 1 the prefix, 2 the path of os.py, and sys.path
  // starts at 3. The hash is there because it changes with the seed.
  Write("script/init.py", R"(import os, sys
print(hash('fixed'), sys.prefix, os.__file__, *sys.path, sep='\n')
def init(_): pass)");
  Write("script/engine/common/x.py", "");
  Write("script/lib/x.py", "");
  Run();
  const Lines plain = Printed();
  // Made canonical because the comparison with sys.path is one of text, in which a "." or a link
  // would count as a difference.
  const std::string bin = std::filesystem::canonical(testkit::BuiltFile("."));
  // -I keeps environment variables and the user's own packages out of the reference. Entries that
  // are no folders are dropped, and end=' ' gives the trailing space that `rest` has too.
  const std::string stock = testkit::OutputOf(testkit::Python(
      {"-Ic", "import os, sys; print(sys.prefix, os.__file__, *[p for p in sys.path if os.path.isdir(p)], end=' ')"}));

  // More than eight lines make plain[8] exist, whose address ends the range below: the five
  // entries 3 to 7 are the game's folders and the launcher's, and from 8 on come the stock ones.
  ASSERT_GT(plain.size(), 8u);
  EXPECT_THAT(Lines(&plain[3], &plain[8]), ElementsAre(Path("script"), Path("script/lib"), Path("script/engine"),
                                                       Path("script/engine/common"), bin));
  std::string rest = plain[1] + ' ' + plain[2] + ' ';
  for (std::size_t i = 8; i < plain.size(); ++i) rest += plain[i] + ' ';
  EXPECT_EQ(rest, stock);

  // A decoy installation, with files that Python looks for when it works out its prefix, and an
  // interpreter for PATH to find.
  parent_.Write("other/lib/python3.11/os.py", "");
  parent_.Write("other/pyvenv.cfg", "home = /nowhere");
  std::filesystem::permissions(parent_.Write("other/bin/python3", ""), std::filesystem::perms::all);
  testkit::Command command = Launcher();
  command.environment.insert({{"PATH", parent_ / "other/bin"},
                              {"PYTHONHOME", parent_ / "other"},
                              {"PYTHONPATH", parent_ / "other"},
                              {"PYTHONHASHSEED", "random"}});
  Run(command);
  // Equality covers the hash as well, so a random seed taken from the environment would show here.
  EXPECT_EQ(Printed(), plain);
}

TEST_F(Start, PatchComesBeforeLauncherUpdateAndTheLooseScripts) {
  // Listed from the first to be searched to the last. Each round of the loop expects the current
  // source to win and then removes it, so the next round tests the next one, down to the loose
  // script.
  const char* const kSources[] = {"Documents/patch.hpk", "launcher.hpk", "update.hpk", "script/part/which.py"};
  const auto marker = [](std::string source) { return "source = '" + source + "'"; };
  for (int i = 0; i < 3; ++i) Pack(kSources[i], {{"part\\which.py", marker(kSources[i])}});
  Write(kSources[3], marker(kSources[3]));
  // The packages hold which.py without an `__init__.py`, so `part` itself comes from the loose
  // folder while its module comes from a package: the order holds for each file, not for whole
  // folders.
  Write("script/part/__init__.py", "");
  constexpr char kScript[] = R"(import C_file, part.which
def init(_): print(part.which.source, C_file.get_file('part/which.py', ''), sep='\n'))";

  // Read now, because the loop deletes the patch, and half of these bytes serve as a damaged one
  // later.
  const std::string patch = testkit::ReadFile(Path(kSources[0]));
  const auto says_damaged = testing::Contains(HasSubstr("patch.hpk is damaged and is passed over."));
  for (const char* source : kSources) {
    EXPECT_THAT(RunScript(kScript), ElementsAre(source, marker(source)));
    EXPECT_THAT(Log(), Not(says_damaged));
    std::filesystem::remove(Path(source));
  }

  // The loop has removed every source, so the launcher's package is made again for a damaged patch
  // to fall back on. The patch is tried cut in half, as plain text and empty.
  Pack(kSources[1], {{"part\\which.py", marker(kSources[1])}});
  for (const std::string& damaged : {patch.substr(0, patch.size() / 2), std::string("no package"), std::string()}) {
    Write(kSources[0], damaged);
    EXPECT_THAT(RunScript(kScript), ElementsAre(kSources[1], marker(kSources[1])));
    EXPECT_THAT(Log(), says_damaged);
  }
}

TEST_F(Start, SaysSoWhenTheLogPortIsTaken) {
  if (HALVO_LOG_PORT == 0) GTEST_SKIP() << "this build serves no log";
  if (const auto why = testkit::WhyNoIsolation()) GTEST_SKIP() << *why;
  Write("script/init.py", "def init(_): pass");
  // On a loopback of its own, whatever the machine's holds, the launcher inherits a listener that has the port.
  const testkit::Command launcher = Launcher();
  // The holder binds the port and then becomes the launcher through execv, so the port stays taken
  // for the launcher's whole run without a second process. Python's sockets are closed on exec by
  // default, hence set_inheritable. argv[1] is the port, and argv[2] both the program and its
  // first argument.
  testkit::Command holder = testkit::Python({"-c", R"(import os, socket, sys
listener = socket.create_server(("127.0.0.1", int(sys.argv[1])))
os.set_inheritable(listener.fileno(), True)
os.execv(sys.argv[2], sys.argv[2:]))",
                                             std::to_string(HALVO_LOG_PORT), launcher.arguments.at(0)});
  // execv keeps the working directory and the environment, so the holder has to start with the
  // launcher's.
  holder.directory = launcher.directory;
  holder.environment = launcher.environment;
  EXPECT_THAT(Run(testkit::InOwnNetwork(holder)),
              testing::Contains("[launcher] The log is not served: port " + std::to_string(HALVO_LOG_PORT) +
                                " of 127.0.0.1 is taken."));
}

TEST_F(Start, SaysOnceOnStandardErrorWhereTheLogWouldHaveBeenWhenItCannotBeMade) {
  if (const auto why = testkit::WhyNoIsolation()) GTEST_SKIP() << *why;
  Write("script/init.py", "def init(_): print('ran')");
  // In the first round the whole game folder is read-only, so neither log nor Documents can be
  // made; in the second just an existing log folder is, and Documents causes no message. Comparing
  // all of standard error shows that each message comes once.
  for (const bool only_the_log_folder : {false, true}) {
    const testkit::Command launcher = Launcher();
    if (only_the_log_folder) std::filesystem::create_directory(Path("log"));
    const testkit::Outcome outcome =
        testkit::Run(testkit::WithReadOnlyFolder(launcher, only_the_log_folder ? Path("log") : root_));
    EXPECT_EQ(outcome.exit_code, 0) << only_the_log_folder;
    // Nor can Documents be made in a folder that is read-only.
    EXPECT_EQ(outcome.errors, "No log file: cannot make one in " + Path("log") +
                                  " (Read-only file system). The log is not written anywhere.\n" +
                                  (only_the_log_folder ? ""
                                                       : "Cannot make the folder " + Path("Documents") +
                                                             ": what the game saves there fails.\n"));
  }
}

TEST_F(Start, AGameMayBeNothingButAPackageAtAPathOfAnyLength) {
  // 401 characters in all, with each name at 200, below the usual limit of 255 for a single name.
  const std::string deep = std::string(200, 'a') + '/' + std::string(200, 'b');
  Pack(deep + "/launcher.hpk",
       {{"init.py", "import game3d\ndef init(_): open('seen', 'w').write(game3d.get_doc_dir())"}});
  testkit::Command command = Launcher();
  command.directory = Path(deep);
  EXPECT_TRUE(testkit::Run(command).Succeeded());
  EXPECT_EQ(testkit::ReadFile(Path(deep + "/seen")), Path(deep + "/Documents"));
  EXPECT_FALSE(std::filesystem::is_empty(Path(deep + "/log")));
}

TEST_F(Start, WhateverGoesWrongWithInitIsInTheLog) {
  // The case without a source has to come first, since each later one leaves its init.py in the
  // folder. `fails` tells whether the log must end with the engine's failure: a script that raises
  // or exits does that, one without a callable init does not.
  const struct {
    const char* source;
    const char* expected;
    bool fails;
  } kCases[] = {
      {nullptr, "No module named 'init'\nLoad init module failed!", true},
      {"def init(:", "init.py\", line 1.*SyntaxError.*\nLoad init module failed!", true},
      {"import sys; sys.exit(3)", "Traceback.*SystemExit: 3\nLoad init module failed!", true},
      {"def init(_):\n raise KeyError('é')", "SCRIPT ERROR \\*{70}\n[^\n]*Traceback.*line 2, in init.*KeyError: 'é'",
       true},
      {"import sys\ndef init(_): sys.exit('bye')", "SCRIPT ERROR .*Traceback.*SystemExit: bye", true},
      {"init = None", "Call script init.init\\(\\).\nScript init has no function init", false},
      {"", "Script init has no function init", false},
  };
  for (const auto& c : kCases) {
    if (c.source) Write("script/init.py", c.source);
    std::string log;
    // The lines are joined because the patterns span several of them: '.' matches a newline here,
    // and [^\n]* keeps a match within one line.
    for (const std::string& line : Run()) log += line + '\n';
    EXPECT_THAT(log, testing::ContainsRegex(c.expected));
    EXPECT_EQ(log.ends_with("[launcher] Failed to Initialize Engine!\n"), c.fails) << log;
    EXPECT_FALSE(std::filesystem::exists(Path("dumps")));
  }
}

TEST_F(Start, AGameWithoutInitSaysWhereModulesAreLookedFor) {
  // Near misses in case, stem or extension. They rely on a file system that tells Launcher.hpk
  // from launcher.hpk.
  for (const char* misnamed : {"game.hpk", "Launcher.hpk", "launcher.zip", "Documents/Patch.hpk"}) {
    Pack(misnamed, {{"init.py", "def init(_): pass"}});
  }
  Pack("update.hpk", {{"other.py", ""}});
  // update.hpk counts as there although it has no init. The unread names are sorted by byte,
  // capitals first, with those in Documents at the end.
  const std::string line =
      "[launcher] Modules are looked for in " + root_ +
      ": Documents/patch.hpk (missing), launcher.hpk (missing), update.hpk (there), script/ (there)."
      " A game needs a module init there: init.py at the top of a package or in script/, with a "
      "function init(argument). Not read, for their names: Launcher.hpk, game.hpk, launcher.zip, "
      "Documents/Patch.hpk.";
  const Lines log = Run();
  EXPECT_THAT(
      log, testing::IsSupersetOf(Lines{"[SCRIPT] ModuleNotFoundError: No module named 'init'",
                                       "Load init module failed!", line, "[launcher] Failed to Initialize Engine!"}));

  // A package that exists but cannot be read is reported as damaged, not as missing.
  Write("launcher.hpk", "no package");
  EXPECT_THAT(Run(), testing::Contains(HasSubstr(": Documents/patch.hpk (missing), launcher.hpk (damaged), ")));

  // Only when init itself is missing: a module that it imports is another matter.
  Write("script/init.py", "import menu");
  EXPECT_THAT(Run(), Not(testing::Contains(HasSubstr("Modules are looked for"))));
}

TEST_F(Start, ThreadsThatOutlastInitDoNotDisturbTheExit) {
  // The four threads are not daemons and never end, so a normal finalisation would wait for them
  // for ever. Waiting for `busy` makes sure that each has called into the native modules before
  // init() returns.
  const Lines printed = RunScript(R"(import atexit, threading, C_file, game3d
def work(busy):
    while True:
        C_file.get_file('init.py', ''), game3d.get_doc_dir()
        busy.set()

def init(_):
    atexit.register(print, 'finalised')
    for busy in [threading.Event() for _ in range(4)]:
        threading.Thread(target=work, args=[busy]).start()
        busy.wait()
)");
  // Not even 'finalised' is printed: the process ends without running the atexit functions.
  EXPECT_THAT(printed, testing::IsEmpty());
}

TEST_F(Start, ScriptsSwitchTheLogOntoTheStandardStreams) {
  // Each tuple runs from left to right, so a stream is switched off again right after its print.
  // The debugger's line therefore does not reach standard output, which must end with the
  // window's.
  Write("script/init.py", R"(from C_debug import *
def init(_):
    set_log_window(1), print('to the window', get_log_window_handle()), show_log_input(1), set_log_window(0)
    set_log_debug_string(1), print('to the debugger'), set_log_debug_string(0)
)");
  const testkit::Outcome outcome = testkit::Run(Launcher());
  EXPECT_THAT(outcome.output, testing::EndsWith("[SCRIPT] to the window 0\r\n"));
  EXPECT_THAT(outcome.errors, testing::EndsWith("[SCRIPT] to the debugger\r\n"));
}

TEST_F(Start, LoadsNeitherX11NorCurl) {
  const Lines maps = RunScript("print(open('/proc/self/maps').read())");
  // Shows that the map was really printed; without it the next check would pass on an empty list.
  EXPECT_THAT(maps, testing::Contains(HasSubstr("libhvio3.so")));
  EXPECT_THAT(maps, Not(testing::Contains(testing::ContainsRegex("libX11|libcurl"))));
}

}  // namespace
}  // namespace halvo
