/*
 * Shows that an interpreter can live on a standard library packed in a single archive. The suite
 * first compiles the library and notes which modules compile; each test then packs these, as
 * sources or as compiled files, and runs `import_probe` on the archive in a process of its own.
 * Results are judged by exit status and output, partly against those of an ordinary interpreter.
 */
#include <gmock/gmock.h>

#include <map>
#include <sstream>

#include "pythonkit/interpreter.h"
#include "testkit/files.h"
#include "testkit/hpk.h"
#include "testkit/process.h"

namespace halvo::hvio3 {
namespace {

namespace fs = std::filesystem;

/// Compiles the pure-Python standard library below a folder, each module to a file with a 16-byte header, and lists
/// the modules that compile.
constexpr char kCompile[] = R"(
import importlib.util, marshal, os, sys
library, out = sys.argv[1:]
skipped = {'test', 'tests', 'idle_test', 'site-packages', 'dist-packages', '__pycache__'}
for folder, folders, files in os.walk(library):
    folders[:] = sorted(set(folders) - skipped)
    for name in sorted(files):
        if not name.endswith('.py'): continue
        path = os.path.join(folder, name)
        relative = os.path.relpath(path, library)
        try:
            code = compile(open(path, 'rb').read(), path, 'exec', dont_inherit=True)
        except SyntaxError:
            continue
        os.makedirs(os.path.dirname(os.path.join(out, relative)), exist_ok=True)
        with open(os.path.join(out, relative + 'c'), 'wb') as file:
            file.write(importlib.util.MAGIC_NUMBER + bytes(12) + marshal.dumps(code))
        print(relative)
)";

/// Imports a wide choice of the library, and prints the frames of a traceback from inside it.
constexpr char kImports[] = R"(
import re, sys, traceback
import argparse, asyncio, collections, concurrent.futures, dataclasses, email.mime.text, encodings, http.client
import importlib.metadata, json, logging.handlers, typing, unittest, urllib.parse, xml.dom.minidom
modules = ['argparse', 'asyncio', 'collections', 'concurrent', 'concurrent.futures', 'dataclasses', 'email.mime',
           'email.mime.text', 'encodings', 'encodings.utf_8', 'http.client', 'json', 'json.decoder', 'traceback',
           'typing', 'unittest', 'urllib', 'xml.dom.minidom']
)";

// The first frame is dropped because it belongs to the script itself, and file names are cut to
// their last part, so that frames from the archive and from the installed library can be compared.
// What remains includes the line number and the text of the line.
constexpr char kTraceback[] = R"(
import re, traceback, json
try:
    json.loads('[1, {')
except ValueError as error:
    frames = traceback.extract_tb(error.__traceback__)[1:]
    print(repr([(re.split(r'[\\/]', frame.filename)[-1], frame.lineno, frame.name, frame.line) for frame in frames]))
)";

class StandardLibrary : public testing::TestWithParam<std::string> {
 protected:
  // Compiling the library is slow, so it is done once and shared by the tests of both forms.
  static void SetUpTestSuite() {
    compiled_ = new testkit::TempDir;
    std::istringstream modules(
        testkit::OutputOf(testkit::Python({"-c", kCompile, pythonkit::StandardLibrary(), compiled_->Path()})));
    modules_ = new std::vector<std::string>;
    // The script prints one relative path for each module it compiled, such as json/decoder.py.
    // Files with a syntax error are not printed, so they are missing from the source archive as
    // well.
    for (std::string line; std::getline(modules, line);) modules_->push_back(line);
  }

  static void TearDownTestSuite() {
    delete compiled_;
    delete modules_;
  }

  /// The archive of every module in the form of the test, and its path without the extension.
  std::string Pack() const {
    const bool is_compiled = GetParam() == "compiled";
    const std::string archive = dir_ / GetParam();
    std::map<std::string, std::string> entries;
    for (const std::string& module : *modules_) {
      // Compiled files carry one more letter: json/decoder.py was written as json/decoder.pyc.
      const fs::path file =
          is_compiled ? fs::path(compiled_->Path()) / (module + 'c') : fs::path(pythonkit::StandardLibrary()) / module;
      std::string name = file.lexically_relative(is_compiled ? compiled_->Path() : pythonkit::StandardLibrary());
      // Entries are looked up with backslashes, so json/decoder.py is stored as json\decoder.py.
      std::ranges::replace(name, '/', '\\');
      entries.emplace(std::move(name), testkit::ReadFile(file));
    }
    // The extension is added for writing only; callers get the path without it, as the probe
    // expects.
    testkit::WriteHpk(archive + ".hpk", entries, COMPRESS_TYPE_ZSTD);
    return archive;
  }

  static testkit::Outcome Probe(const std::string& archive, const std::string& statements) {
    return testkit::Run({{testkit::BuiltFile("import_probe"), archive, statements}});
  }

  // New for each test, unlike the two static members, which last for the suite.
  const testkit::TempDir dir_;
  static inline testkit::TempDir* compiled_ = nullptr;
  static inline std::vector<std::string>* modules_ = nullptr;
};

TEST_P(StandardLibrary, ImportsFromAnArchiveAlone) {
  // Guards against a compile step that printed little or nothing, which would otherwise surface as
  // a confusing import error.
  ASSERT_GT(modules_->size(), 500u);
  const std::string archive = Pack();
  // The loader's type proves where each module came from. The form of the test is spliced into the
  // Python text, so the origin must be lib:/json/__init__.pyc for "compiled" and
  // lib:/json/__init__.py for "source". The last assert makes sure that no installed library is on
  // the path to fall back on.
  const testkit::Outcome outcome = Probe(archive, std::string(kImports) + R"(
for name in modules:
    assert type(sys.modules[name].__spec__.loader).__name__ == 'HvioLoader', name
assert sys.modules['email.mime'].__spec__.submodule_search_locations == []  # An empty __init__.py.
assert json.__spec__.origin == 'lib:/json/__init__.py' + ('c' if ')" +
                                                      GetParam() + R"(' == 'compiled' else '')
assert all(not path.endswith('python3.11') for path in sys.path)
print(json.dumps({'a': [1, 2]}), urllib.parse.quote('a b'), xml.dom.minidom.parseString('<x/>').documentElement.tagName)
)");
  EXPECT_TRUE(outcome.Succeeded()) << outcome.errors;
  EXPECT_EQ(outcome.output, "{\"a\": [1, 2]} a%20b x\n");
}

TEST_P(StandardLibrary, TracebacksShowTheLinesOfTheInterpretersOwn) {
  // Isolated mode keeps environment variables and the user's own packages from changing the
  // reference output.
  const std::string stock = testkit::OutputOf(testkit::Python({"-I", "-c", kTraceback}));
  // Without a frame from inside the library, two empty lists would compare equal and prove
  // nothing.
  ASSERT_THAT(stock, testing::HasSubstr("'decoder.py'"));
  const testkit::Outcome outcome = Probe(Pack(), kTraceback);
  EXPECT_TRUE(outcome.Succeeded()) << outcome.errors;
  EXPECT_EQ(outcome.output, stock);
}

// The counterpart of the tests above: were the library reachable in some other way, this import
// would succeed and their success would mean little.
TEST_P(StandardLibrary, IsNotFoundWithoutTheArchive) {
  const testkit::Outcome outcome = Probe(dir_ / "missing", "import json");
  EXPECT_FALSE(outcome.Succeeded());
}

// These strings are compared in `Pack` and in the Python text above, and also serve as archive and
// test names, so they must be changed together.
INSTANTIATE_TEST_SUITE_P(, StandardLibrary, testing::Values("source", "compiled"),
                         [](const auto& test) { return test.param; });

}  // namespace
}  // namespace halvo::hvio3
