// Scripts from a package, as the launcher runs them: they should behave as they would under the stock interpreter.
#include "game_directory.h"

namespace halvo {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using Scripts = GameTest;

/// The marshalled code of `source`, as the system's interpreter writes it.
std::string Marshalled(std::string_view source) {
  return testkit::OutputOf(testkit::Python(
      {"-c", "import marshal, sys; sys.stdout.buffer.write(marshal.dumps(compile(sys.argv[1], 'm.py', 'exec')))",
       std::string(source)}));
}

TEST_F(Scripts, CompiledFilesOfAnotherPythonAreRefused) {
  const std::string header = testkit::OutputOf(testkit::Python(
      {"-c", "import importlib.util, sys; sys.stdout.buffer.write(importlib.util.MAGIC_NUMBER + bytes(12))"}));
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
  EXPECT_THAT(printed[1], HasSubstr("another version of Python"));
}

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
  EXPECT_THAT(printed, ElementsAre("mod mod.py from the module", "mod.py " + Path("launcher.hpk::pkg"), "False"));
}

TEST_F(Scripts, SourceInAnyCodingReportsItsErrors) {
  Pack("launcher.hpk", {{"latin.py",
                         "# -*- coding: latin-1 -*-\n"
                         "def fail():\n"
                         "    raise ValueError('caf\xe9')  # caf\xe9\n"}});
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
  const Lines printed = RunScript(R"(import sys
def init(_):
    print('before\0after')
    print(sys.stdout.write('four'), sys.stderr.write('ab\n'))
    sys.stdout.write('unfinished')
)");
  EXPECT_THAT(printed, ElementsAre("before\xe2\x90\x80"
                                   "after",
                                   "fourab", "4 3", "unfinished"));
}

TEST_F(Scripts, ModuleNamesAndSourcesWithNulAreRefusedAsStockPythonRefusesThem) {
  Pack("launcher.hpk", {{"padded.py", std::string("value = 1\n\0\0\0", 13)}});
  const Lines printed = RunScript(R"(import importlib
def init(_):
    for name in ('padded', 'string\0', 'padded\0'):
        try:
            importlib.import_module(name)
        except (ImportError, SyntaxError) as error:
            print(type(error).__name__, error.msg if isinstance(error, SyntaxError) else error)
)");
  EXPECT_THAT(printed, ElementsAre("SyntaxError source code string cannot contain null bytes",
                                   "ModuleNotFoundError No module named 'string\\x00'",
                                   "ModuleNotFoundError No module named 'padded\\x00'"));
}

TEST_F(Scripts, HelpWorksBeforeAnyScriptImportsTheModule) {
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

}  // namespace
}  // namespace halvo
