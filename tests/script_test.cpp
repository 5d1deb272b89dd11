// Scripts from a package, as the launcher runs them: they should behave as they would under the stock interpreter.
#include "game_directory.h"

namespace halvo {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using Scripts = GameTest;
namespace fs = std::filesystem;

/// The marshalled code of `source`, as the system's interpreter writes it.
std::string Marshalled(std::string_view source) {
  // The source travels as an argument, so it needs no quoting, and the bytes leave through
  // `sys.stdout.buffer`, since a text stream takes no bytes. The code object carries 'm.py' as its
  // file name, whatever module it is later packed as.
  return testkit::OutputOf(testkit::Python(
      {"-c", "import marshal, sys; sys.stdout.buffer.write(marshal.dumps(compile(sys.argv[1], 'm.py', 'exec')))",
       std::string(source)}));
}

TEST_F(Scripts, CompiledFilesOfAnotherPythonAreRefused) {
  // Sixteen bytes: the interpreter's own four-byte magic number, then twelve zeros.
  // `header.substr(4)` below keeps those zeros behind another magic number.
  const std::string header = testkit::OutputOf(testkit::Python(
      {"-c", "import importlib.util, sys; sys.stdout.buffer.write(importlib.util.MAGIC_NUMBER + bytes(12))"}));
  // The three files share this code and the zeros, so a refusal can come from nothing but the
  // first four bytes; 'ours' shows that the rest loads.
  const std::string code = Marshalled("value = 'ours'");
  // The magic numbers of 3.12 and 3.13, whose code objects this interpreter would take for its own.
  Pack("launcher.hpk", {{"ours.pyc", header + code},
                        {"newer.pyc", std::string("\xcb\x0d\r\n", 4) + header.substr(4) + code},
                        {"newest.pyc", std::string("\xf3\x0d\r\n", 4) + header.substr(4) + code}});
  const Lines printed = RunScript(R"(import ours
def init(_):
    print(ours.value)
    for name in ('newer', 'newest'):
        try:
            __import__(name)
        except ImportError as error:
            print(type(error).__name__, error.name, error)
)");
  EXPECT_THAT(printed, ElementsAre("ours", HasSubstr("ImportError newer bad magic number in 'newer'"),
                                   HasSubstr("ImportError newest bad magic number in 'newest'")));
  // Index 1 is the message for 'newer', since index 0 is the value from ours.pyc. Besides the
  // stock wording, the message has to name the cause.
  EXPECT_THAT(printed[1], HasSubstr("another version of Python"));
}

// Names are packed with backslashes, but `__file__` has to end in "/mod.py", or os.path would take
// the folder and the file for one name. logging splits the path of the code in the same way to get
// 'mod' and 'mod.py'.
TEST_F(Scripts, AModuleInAPackageHasAPathThatPythonSplits) {
  Pack("launcher.hpk", {{"pkg\\__init__.py", ""},
                        {"pkg\\mod.py",
                         "import logging, os\n"
                         "def report():\n"
                         "    logging.getLogger().warning('from the module')\n"
                         "    return os.path.basename(__file__), os.path.dirname(__file__)\n"}});
  const Lines printed = RunScript(R"(import logging, os, pkg.mod
def init(_):
    logging.basicConfig(format='%(module)s %(filename)s %(message)s')
    print(*pkg.mod.report())
    print(os.path.exists(os.path.dirname(pkg.mod.__file__)))
)");
  // The warning comes first because report() runs before its results are printed.
  // "launcher.hpk::pkg" names a place inside the package and no folder on disk, hence False.
  EXPECT_THAT(printed, ElementsAre("mod mod.py from the module", "mod.py " + Path("launcher.hpk::pkg"), "False"));
}

TEST_F(Scripts, SourceInAnyCodingReportsItsErrors) {
  // The byte e9 is é in Latin-1 but is not valid UTF-8 here, so the source must be decoded by its
  // coding line. A hex escape in C++ takes in every hex digit that follows; a quote and a
  // backslash end these two.
  Pack("launcher.hpk", {{"latin.py",
                         "# -*- coding: latin-1 -*-\n"
                         "def fail():\n"
                         "    raise ValueError('caf\xe9')  # caf\xe9\n"}});
  // Both traceback and inspect want the source text again after the import, and no loose file has
  // it. The filter keeps the one traceback line with 'raise', so no path enters the comparison.
  const Lines printed = RunScript(R"(import inspect, latin, traceback
def init(_):
    try:
        latin.fail()
    except ValueError:
        print(*[line.strip() for line in traceback.format_exc().splitlines() if 'raise' in line])
    print(inspect.getsource(latin.fail).splitlines()[0])
)");
  EXPECT_THAT(printed, ElementsAre("raise ValueError('café')  # café", "def fail():"));
}

TEST_F(Scripts, OutputKeepsEveryCharacterAndItsLastLine) {
  // Arguments are evaluated before print writes anything: 'four' goes out without a newline, 'ab'
  // from the other stream completes that line, and then come the two counts, 4 and 3. The last
  // write has no newline and must still reach the log when the game ends.
  const Lines printed = RunScript(R"(import sys
def init(_):
    print('before\0after')
    print(sys.stdout.write('four'), sys.stderr.write('ab\n'))
    sys.stdout.write('unfinished')
)");
  // A NUL appears in the log as U+2400, the bytes e2 90 80. The literal is split after them
  // because the first letters of "after" are hex digits and would be read into the escape.
  EXPECT_THAT(printed, ElementsAre("before\xe2\x90\x80"
                                   "after",
                                   "fourab", "4 3", "unfinished"));
}

TEST_F(Scripts, SourcesWithNulAreRefusedAsStockPythonRefusesThemAndNamesWithNulRaise) {
  // The length is explicit because a plain literal would end at its first NUL: ten characters up
  // to the newline and three NULs make 13.
  Pack("launcher.hpk", {{"padded.py", std::string("value = 1\n\0\0\0", 13)}});
  // Cut at their NUL, the last two names would be those of modules that exist, 'string' and
  // 'padded', so a lookup that shortened them would not raise ValueError. For the SyntaxError
  // `msg` is printed, because its str() may add the file and line.
  const Lines printed = RunScript(R"(import importlib
def init(_):
    for name in ('padded', 'string\0', 'padded\0'):
        try:
            importlib.import_module(name)
        except (ValueError, SyntaxError) as error:
            print(type(error).__name__, error.msg if isinstance(error, SyntaxError) else error)
)");
  EXPECT_THAT(printed, ElementsAre("SyntaxError source code string cannot contain null bytes",
                                   "ValueError embedded null character", "ValueError embedded null character"));
}

TEST_F(Scripts, HelpWorksBeforeAnyScriptImportsTheModule) {
  // Documenting `object` makes pydoc go through its subclasses and their `__module__`, which for
  // the finder is hvio3, a module that is not yet in sys.modules. `plain` removes the overstriking
  // that pydoc uses for bold text.
  const Lines printed = RunScript(R"(import pydoc, sys
def init(_):
    print(pydoc.plain(pydoc.TextDoc().docclass(object)).splitlines()[0])
    print(*[type(finder).__module__ for finder in sys.meta_path if type(finder).__name__ == 'HvioImporter'])
    print('hvio3' in sys.modules)
)");
  EXPECT_THAT(printed, ElementsAre("class object", "hvio3", "False"));
}

TEST_F(Scripts, OtherStartMethodsOfProcessesFailAtOnceAndForkWorks) {
  Pack("launcher.hpk", {{"work.py", "def square(n):\n    return n * n\n"}});
  // A pool starts its workers as it is constructed, so the error arises in the `with` statement,
  // inside the try. What follows the colon in the message is left out of the comparison. A forked
  // child has `work` in memory already, and 3 comes back as 9.
  const Lines printed = RunScript(R"(import multiprocessing, work
def init(_):
    for method in ('spawn', 'forkserver'):
        context = multiprocessing.get_context(method)
        try:
            with context.Pool(1) as pool:
                print(pool.map(work.square, [3]))
        except RuntimeError as error:
            print(method, str(error).split(':')[0])
    with multiprocessing.get_context('fork').Pool(1) as pool:
        print(pool.map(work.square, [3]))
)");
  EXPECT_THAT(printed, ElementsAre("spawn cannot start a process by 'spawn' here",
                                   "forkserver cannot start a process by 'forkserver' here", "[9]"));
}

TEST_F(Scripts, AnUncaughtExceptionShowsTheLinesOfItsOwnModule) {
  // The standard library has a random.py too, whose third line is another one.
  Pack("launcher.hpk", {{"game\\__init__.py", ""},
                        {"game\\random.py", "def fail():\n    value = 1\n    raise ValueError('from the game')\n"}});
  const Lines printed = RunScript("import game.random\ndef init(_):\n    game.random.fail()\n");
  // The file was packed with a backslash and is shown with a slash. The test keeps the position,
  // because the source line must be the very next one; text from the other random.py would stand
  // in the same place.
  const auto place = std::find(printed.begin(), printed.end(),
                               "  File \"" + Path("launcher.hpk::game/random.py") + "\", line 3, in fail");
  // These two stop the test on failure, because place[1] below may be read only if the frame was
  // found and a line follows it.
  ASSERT_NE(place, printed.end()) << testing::PrintToString(printed);
  ASSERT_NE(place + 1, printed.end());
  EXPECT_EQ(place[1], "    raise ValueError('from the game')");
  EXPECT_THAT(printed, testing::Contains("ValueError: from the game"));
}

TEST_F(Scripts, ExceptionsThatPythonReportsByItselfShowTheLinesOfTheirOwnModule) {
  // An exception in __del__ cannot be raised, so Python reports it; a hook that a script sets may pass one on to
  // sys.__excepthook__. The standard library's random.py has other lines where the game's raises.
  Pack("launcher.hpk", {{"game\\__init__.py", ""},
                        {"game\\random.py",
                         "class Broken:\n"
                         "    def __del__(self):\n"
                         "        raise ValueError('from __del__')\n"
                         "def fail():\n"
                         "    value = 1\n"
                         "    raise KeyError('from fail')\n"}});
  // Nothing holds on to Broken(), so `__del__` runs at once. The first object is reported by
  // Python's default hook, the second by `own`. The default hook must still refuse an argument
  // that is not the record Python passes to it, here a bare ValueError, with a TypeError.
  const Lines printed = RunScript(R"(import sys, game.random
def own(unraisable):
    print('own hook', unraisable.exc_value)
def init(_):
    game.random.Broken()
    try:
        game.random.fail()
    except KeyError:
        sys.__excepthook__(*sys.exc_info())
    sys.unraisablehook = own
    game.random.Broken()
    try:
        sys.__unraisablehook__(ValueError())
    except TypeError as error:
        print('refused', error)
)");
  // Gives the log line after the frame at `place`, or "(none)" if that frame is missing or ends
  // the log, so a failure shows as a plain mismatch and nothing is read past the end.
  const auto line_after = [&](const std::string& place) {
    const auto found =
        std::find(printed.begin(), printed.end(), "  File \"" + Path("launcher.hpk::game/random.py") + "\", " + place);
    return found == printed.end() || found + 1 == printed.end() ? std::string("(none)") : found[1];
  };
  EXPECT_EQ(line_after("line 3, in __del__"), "    raise ValueError('from __del__')")
      << testing::PrintToString(printed);
  EXPECT_EQ(line_after("line 6, in fail"), "    raise KeyError('from fail')");
  // The pattern has to match the whole line, and the function's address differs from run to run.
  EXPECT_THAT(printed,
              testing::Contains(testing::MatchesRegex("Exception ignored in: <function Broken.__del__ at .*>")));
  for (const char* line : {"ValueError: from __del__", "KeyError: 'from fail'", "own hook from __del__"}) {
    EXPECT_THAT(printed, testing::Contains(line));
  }
  EXPECT_THAT(printed, testing::Contains(testing::StartsWith("refused ")));
  // Two objects raise this error, but `own` prints the second with another text. A count of 2
  // would mean that the default report ran beside the hook.
  EXPECT_EQ(std::count(printed.begin(), printed.end(), "ValueError: from __del__"), 1);
}

TEST_F(Scripts, AnExceptionHookThatAScriptSetShowsUncaughtExceptions) {
  // `tb_frame` of the traceback handed to the hook is its outermost frame, so 'init' shows that no
  // frame of a caller stands before the script's.
  const Lines printed = RunScript(R"(import sys
def hook(kind, value, traceback):
    print('hooked', kind.__name__, value, traceback.tb_frame.f_code.co_name)
def init(_):
    sys.excepthook = hook
    raise ValueError(3)
)");
  EXPECT_THAT(printed, testing::Contains("hooked ValueError 3 init"));
  // The hook replaces the default report; a traceback in the log would mean that the exception was
  // shown twice.
  EXPECT_EQ(std::count_if(printed.begin(), printed.end(),
                          [](const std::string& line) { return line.starts_with("Traceback"); }),
            0);
}

// Just the soft limit is lowered, so that it can be raised again. Of the 4096 bytes 1024 fit and
// the rest fails with EFBIG, provided that SIGXFSZ, which by default ends the process, is ignored.
// The error may come from write() or from closing the file; both lie inside the try. The number is
// copied to `caught` because Python unbinds `error` at the end of the except block.
TEST_F(Scripts, AWritePastTheFileSizeLimitRaises) {
  // The log is a file too, so nothing is printed while the limit holds.
  const Lines printed = RunScript(R"(import errno, os, resource
def init(_):
    soft, hard = resource.getrlimit(resource.RLIMIT_FSIZE)
    resource.setrlimit(resource.RLIMIT_FSIZE, (1024, hard))
    try:
        with open('Documents/big', 'wb') as file:
            file.write(bytes(4096))
    except OSError as error:
        caught = error.errno
    finally:
        resource.setrlimit(resource.RLIMIT_FSIZE, (soft, hard))
    print(errno.errorcode[caught], os.path.getsize('Documents/big'))
)");
  EXPECT_THAT(printed, ElementsAre("EFBIG 1024"));
}

// Code that probes for an optional module asks `find_spec`, which gives None for a missing one as the stock
// interpreter's does for the same folder loose.
TEST_F(Scripts, FindSpecGivesNoneForAMissingModuleAsStockPythonDoes) {
  // Both interpreters run this same probe. 'packed.missing' has a parent that exists, 'missing'
  // has none, and 'toplevel.mod' lies in a folder without `__init__.py`. True stands for None, and
  // the five answers are joined into one line.
  constexpr char kProbe[] = R"(import importlib.util
def probe():
    names = ('packed', 'packed.here', 'packed.missing', 'missing', 'toplevel.mod')
    return ' '.join(str(importlib.util.find_spec(name) is None) for name in names)
)";
  Pack("launcher.hpk", {{"packed\\__init__.py", ""}, {"packed\\here.py", ""}});
  Write("loose/packed/__init__.py", "");
  Write("loose/packed/here.py", "");
  // Python's own finder makes a folder without __init__.py beside init.py a namespace package, in both.
  Write("script/toplevel/mod.py", "");
  Write("loose/toplevel/mod.py", "");
  // The path of the loose folder goes in as an argument, and end='' leaves off the newline, so
  // that the text can be compared with a log line as it is.
  const std::string stock = testkit::OutputOf(testkit::Python(
      {"-c", std::string(kProbe) + "import sys\nsys.path.insert(0, sys.argv[1])\nprint(probe(), end='')",
       Path("loose")}));
  // The fixed text anchors the comparison that follows: without it, two probes that were wrong in
  // the same way would still agree.
  EXPECT_EQ(stock, "False False True True False");
  EXPECT_THAT(RunScript(std::string(kProbe) + "def init(_):\n    print(probe())\n"), ElementsAre(stock));
}

// Python's text names only the missing module, so the launcher's log adds where it was looked for.
TEST_F(Scripts, AMissingModuleThatEndsTheGameIsReportedWithTheFilesLookedFor) {
  Pack("launcher.hpk", {{"menu\\main.py", ""}, {"packed\\__init__.py", ""}, {"packed\\folder\\mod.py", ""}});
  // `missing` is the first part of the name that cannot be found: menu for menu.main,
  // packed.folder for packed.folder.mod. A submodule is sought in its parent alone, so just the
  // top-level name goes on to sys.path. The first script fails while it is imported, the second
  // inside init().
  const struct {
    const char* script;
    const char* missing;
    const char* search;
  } kCases[] = {
      {"import menu.main\ndef init(_):\n    pass\n", "menu",
       "script:/menu/__init__.py and script:/menu.py (or .pyc), then in sys.path"},
      {"def init(_):\n    import packed.folder.mod\n", "packed.folder",
       "script:/packed/folder/__init__.py and script:/packed/folder.py (or .pyc)"},
  };
  for (const auto& each : kCases) {
    Write("script/init.py", each.script);
    const Lines log = Run();
    EXPECT_THAT(log,
                testing::Contains("[SCRIPT] ModuleNotFoundError: No module named '" + std::string(each.missing) + "'"));
    EXPECT_THAT(log, testing::Contains("[launcher] Module '" + std::string(each.missing) + "' was looked for as " +
                                       each.search + "; a folder without __init__.py is no package"));
    // As in the stock interpreter, the frames of the import system are left out.
    EXPECT_THAT(log, testing::Not(testing::Contains(HasSubstr("<frozen importlib"))));
  }
  // Not the game's: a module of the standard library's package, and a name that would break the log's line.
  for (const char* script :
       {"def init(_):\n    import os.nothing\n", "def init(_):\n    __import__('two\\nlines')\n"}) {
    // The doubled backslash in the second script leaves the escape to Python, so the module name
    // itself contains a newline.
    Write("script/init.py", script);
    EXPECT_THAT(Run(), testing::Not(testing::Contains(HasSubstr("was looked for")))) << script;
  }
}

// `__file__` of a module at a package's root is "<game>/launcher.hpk::init.py", so a path that os.path builds from
// it lies in the game's folder, beside the package.
TEST_F(Scripts, AModuleAtAPackagesRootReadsItsPackedFilesBesideItsFile) {
  Pack("launcher.hpk", {{"init.py",
                         "import os, pkgutil\n"
                         "def init(_):\n"
                         "    beside = os.path.join(os.path.dirname(__file__), 'data.json')\n"
                         "    print(__loader__.get_data(beside), pkgutil.get_data('init', 'data.json'))\n"
                         "    with open(beside, 'rb') as file:\n"
                         "        print(file.read())\n"},
                        {"data.json", "[1]"}});
  // The same path has two contents, which tells the readers apart: the loader and pkgutil give the
  // packed "[1]", while open() goes to the disk and gives "[2]".
  Write("data.json", "[2]");
  Run();
  EXPECT_THAT(Printed(), ElementsAre("b'[1]' b'[1]'", "b'[2]'"));
}

TEST_F(Scripts, APackageReadsItsOwnFilesThroughItsLoader) {
  // An image shows whether bytes pass unchanged: its signature alone has a non-ASCII byte, a CR LF
  // and a lone LF, which handling as text could alter.
  const std::string png = testkit::ReadFile(fs::path(HALVO_TESTS_DIR) / "../docs/example.png");
  ASSERT_TRUE(png.starts_with("\x89PNG\r\n\x1a\n"));
  Pack("launcher.hpk", {{"art\\__init__.py", "class Sprite:\n    def draw(self):\n        pass\n"},
                        {"art\\logo.png", png},
                        {"art\\sub\\levels.json", "[1, 2]"}});
  Write("script/init.py", R"(import hashlib, pkgutil, pyclbr, art
def init(_):
    logo = pkgutil.get_data('art', 'logo.png')
    print(len(logo), hashlib.sha256(logo).hexdigest())
    print(pkgutil.get_data('art', 'sub/levels.json'))
    loader = art.__loader__
    print(loader.is_package('art'), loader.get_filename('art') == art.__file__)
    print(loader.get_data('script:/art/sub/levels.json'))
    for path in ('/etc/passwd', art.__file__ + '/../../../../etc/passwd', 'script:/art/none.png'):
        try:
            loader.get_data(path)
        except FileNotFoundError as error:
            print(type(error).__name__)
    print(pyclbr.readmodule_ex('art')['Sprite'].methods)
)");
  Run();
  // The expected digest is taken from the file on disk by the system's interpreter, so it does not
  // depend on the loader under test.
  const std::string digest = testkit::OutputOf(testkit::Python(
      {"-c", "import hashlib, sys; print(hashlib.sha256(open(sys.argv[1], 'rb').read()).hexdigest(), end='')",
       std::string(HALVO_TESTS_DIR) + "/../docs/example.png"}));
  EXPECT_THAT(Printed(), ElementsAre(std::to_string(png.size()) + ' ' + digest, "b'[1, 2]'", "True True", "b'[1, 2]'",
                                     "FileNotFoundError", "FileNotFoundError", "FileNotFoundError", "{'draw': 2}"));
}

TEST_F(Scripts, OutputIsATextStreamOfTheLog) {
  // writelines adds no newlines, so its two pieces make one line. doctest puts its own stream in
  // place of sys.stdout while the example runs and restores it afterwards; `twice` has a single
  // example, hence attempted=1.
  const Lines printed = RunScript(R"(import doctest, io, sys
def twice(n):
    """
    >>> twice(2)
    4
    """
    return 2 * n
def init(_):
    out = sys.stdout
    print(out.encoding, out.errors, out.isatty(), out.readable(), out.writable(), out.seekable(), out.closed)
    try:
        out.fileno()
    except io.UnsupportedOperation:
        print('no descriptor')
    out.writelines(['one ', 'line\n'])
    print(doctest.testmod(sys.modules[__name__]))
)");
  EXPECT_THAT(printed, ElementsAre("utf-8 strict False False True False False", "no descriptor", "one line",
                                   "TestResults(failed=0, attempted=1)"));
}

}  // namespace
}  // namespace halvo
