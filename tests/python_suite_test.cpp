// The interpreter's own regression tests, run from a package through the launcher, against the same tests run loose by
// the stock interpreter in the same run. Every test whose outcome differs has to be a row of the table below.
#include <fstream>
#include <optional>
#include <set>
#include <string_view>

#include "game_directory.h"

namespace halvo {
namespace {

namespace fs = std::filesystem;

/// A test of one module whose outcome under the launcher differs from the stock one, and why.
struct Difference {
  // Compared in full with the test parameter, so a row for a single class of a module would need
  // the dotted name.
  const char* module;
  const char* test;  ///< The test's ID, where '*' stands for any text.
  // "pass" also stands for a test that the results do not mention, since they list only the
  // others.
  const char* stock;
  const char* launcher;
  const char* reason;
};

constexpr char kFileBeside[] =
    "it opens a file beside its module, or the module's own source, by its path; a module in a package has no real "
    "folder, and its path names no file";
constexpr char kCLevelLines[] =
    "the interpreter's own traceback printing, unlike the module traceback, reads a frame's line from the file that "
    "the frame names, not through the module's loader, so it shows no line of a module in a package";
constexpr char kUtf8Mode[] =
    "the launcher's isolated interpreter runs in UTF-8 mode, while the stock one follows the locale that the test "
    "inherits";

// A row permits a difference but does not demand it: once both outcomes agree, the row is simply
// not consulted. All four columns have to fit, so a row for "pass" and "error" does not excuse a
// "failure" of the same test.
constexpr Difference kDifferences[] = {
    {"test_argparse", "*.TestEncoding.test_test_argparse_module_encoding", "pass", "error", kFileBeside},
    {"test_compile", "*.TestSpecifics.test_compile_ast", "pass", "error", kFileBeside},
    {"test_doctest", "test.test_doctest.test_DocFileSuite", "pass", "failure", kFileBeside},
    {"test_doctest", "test.test_doctest.test_testfile", "pass", "failure", kFileBeside},
    {"test_doctest", "test.test_doctest.test_unittest_reportflags", "pass", "failure", kFileBeside},
    {"test_inspect", "*.TestBlockComments.*", "pass", "error", kFileBeside},
    {"test_inspect", "*.TestBuggyCases.*", "pass", "error", kFileBeside},
    {"test_inspect", "*.TestComplexDecorator.*", "pass", "error", kFileBeside},
    {"test_inspect", "*.TestDecorators.*", "pass", "error", kFileBeside},
    {"test_inspect", "*.TestGettingSourceOfToplevelFrames.*", "pass", "error", kFileBeside},
    {"test_inspect", "*.TestOneliners.*", "pass", "error", kFileBeside},
    {"test_inspect", "*.TestRetrievingSourceCode.*", "pass", "error", kFileBeside},
    {"test_inspect", "*.TestGetattrStatic.test_no_dict_no_slots_instance_member", "pass", "error", kFileBeside},
    {"test_logging", "*.HTTPHandlerTest.test_output", "pass", "error", kFileBeside},
    {"test_source_encoding", "*.MiscSourceEncodingTest.test_bad_coding", "pass", "error", kFileBeside},
    {"test_source_encoding", "*.MiscSourceEncodingTest.test_bad_coding2", "pass", "error", kFileBeside},
    {"test_source_encoding", "*.MiscSourceEncodingTest.test_20731", "pass", "failure", kFileBeside},
    {"test_sys", "*.SysModuleTest.test_ioencoding_nonascii", "skipped", "pass", kUtf8Mode},
    {"test_traceback", "*.CExcReportingTests.*", "pass", "failure", kCLevelLines},
    {"test_traceback", "*.CPythonTracebackErrorCaretTests.*", "pass", "failure", kCLevelLines},
    {"test_traceback", "*.TracebackFormatTests.test_recursive_traceback_cpython_internal", "pass", "failure",
     kCLevelLines},
    {"test_traceback", "*.TracebackFormatTests.test_traceback_format", "pass", "failure", kCLevelLines},
    {"test_traceback", "*.TracebackFormatTests.test_traceback_format_with_cleared_frames", "pass", "failure",
     kCLevelLines},
    {"test_traceback", "*.TracebackFormatTests.test_unhashable", "pass", "failure", kCLevelLines},
};

/// Modules that need no data files beside them, or one class of a module.
constexpr const char* kModules[] = {
    "test_re",       "test_textwrap", "test_functools", "test_dataclasses", "test_enum",
    "test_typing",   "test_pickle",   "test_traceback", "test_inspect",     "test_logging",
    "test_argparse", "test_doctest",  "test_linecache", "test_compile",     "test_source_encoding",
    "test_sys",      "test_pkgutil",  "test_pyclbr",    "test_resource",    "test_multiprocessing_fork._TestImportStar",
};

/// The interpreter's own part of the package "test", which holds its helpers.
const fs::path kOwnTests = "/usr/lib/python3.11/test";

/// The folder of the test modules: unpacked by the package lists, or installed beside the interpreter's own part.
std::optional<fs::path> SuiteFolder() {
  const fs::path candidates[] = {
      fs::path(HALVO_TESTS_DIR) / "../build/packages/libpython3.11-testsuite/usr/lib/python3.11/test",
      kOwnTests,
  };
  // The first folder that holds test_re.py wins. The file serves as a marker, because the
  // interpreter's own folder can exist with nothing but the helpers in it.
  for (const fs::path& folder : candidates) {
    if (fs::exists(folder / "test_re.py")) return fs::canonical(folder);
  }
  return std::nullopt;
}

/// The source files of the package "test" from both of its folders, by entry name.
std::map<std::string, std::string> SourcesOf(const fs::path& suite) {
  std::map<std::string, std::string> files;
  for (const fs::path& folder : {kOwnTests, suite}) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
      if (!entry.is_regular_file() || entry.path().extension() != ".py") continue;
      // Entry names use backslashes: support/__init__.py in either folder becomes
      // test\support\__init__.py.
      std::string name = "test/" + fs::relative(entry.path(), folder).string();
      std::replace(name.begin(), name.end(), '/', '\\');
      // emplace keeps the entry that is already there, so the interpreter's own file wins where
      // both folders have one of the same name. If both are the same folder, the second pass adds
      // nothing.
      files.emplace(std::move(name), testkit::ReadFile(entry.path()));
    }
  }
  return files;
}

/// From the runner's results: the outcome of each test that did not pass, and "(run)" with the number run.
std::map<std::string, std::string> Outcomes(const std::string& results) {
  // A file that cannot be opened gives an empty map. The caller notices that by the lack of
  // "(run)".
  std::map<std::string, std::string> outcomes;
  std::ifstream in(results);
  // The first word is the kind and the rest of the line is the test, so an ID with spaces stays
  // whole. A line "run 150" is stored as "(run)" with the value "150".
  for (std::string kind, test; in >> kind && std::getline(in >> std::ws, test);) {
    if (kind == "run") {
      outcomes["(run)"] = test;
    } else {
      outcomes[test] = kind;
    }
  }
  return outcomes;
}

/// Whether the text matches the pattern, in which '*' stands for any text.
bool Matches(std::string_view text, std::string_view pattern) {
  // `star` is the place of the latest '*' in the pattern, and `resume` is where the text after
  // that star's share begins. Going back to the latest star is enough, as an earlier one gains
  // nothing by taking more.
  std::size_t star = std::string_view::npos, resume = 0, t = 0, p = 0;
  while (t < text.size()) {
    // This has to come before the comparison of characters, or a '*' in the text would use up the
    // wildcard as a plain character.
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p, ++t;
    } else if (star != std::string_view::npos) {
      // Lets the star take one more character and tries the rest of the pattern again. For "a.b.c"
      // and "*.c", the star grows from nothing to "a", then "a." and finally "a.b", after which
      // ".c" fits.
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Pattern left over here means that the text ended too early, as with "ab" against "abc".
  return p == pattern.size();
}

bool IsExplained(const std::string& module, const std::string& test, const std::string& stock,
                 const std::string& launcher) {
  return std::any_of(std::begin(kDifferences), std::end(kDifferences), [&](const Difference& row) {
    return row.module == module && Matches(test, row.test) && row.stock == stock && row.launcher == launcher;
  });
}

class CPythonSuite : public GameTest, public testing::WithParamInterface<const char*> {};

// Runs one module twice, loose under the stock interpreter and packed under the launcher, and lets
// both runs write their outcomes to a file. The test then goes through the union of the two files
// and fails on any difference that the table does not explain.
TEST_P(CPythonSuite, RunsFromAPackageAsUnderTheStockInterpreter) {
  const std::string module = GetParam();
  const std::optional<fs::path> folder = SuiteFolder();
  if (!folder) GTEST_SKIP() << "the interpreter's test suite is neither installed nor unpacked";

  const std::string runner = fs::path(HALVO_TESTS_DIR) / "python/suite_runner.py";
  // -I keeps PYTHON* variables and the user's own site-packages out of the stock run.
  testkit::Command stock = testkit::Python({"-I", runner, "test." + module, Path("stock.txt"), *folder});
  // With a working directory of its own, files that the tests leave there do not end up in the
  // game directory.
  stock.directory = Path("stock");
  fs::create_directories(stock.directory);
  // The exit code is not looked at, since failing tests are part of the comparison. A run that
  // broke down shows up below, where "(run)" is missing.
  testkit::Run(stock);

  std::map<std::string, std::string> files = SourcesOf(*folder);
  // The same runner becomes the package's init script. Two assignments in front of its source give
  // it the module and the results file, which the stock run passes as arguments.
  files["init.py"] =
      "MODULE = 'test." + module + "'\nRESULTS = '" + Path("launcher.txt") + "'\n" + testkit::ReadFile(runner);
  Pack("launcher.hpk", files);
  // GameTest::Run would also insist on empty error output; here only the exit code has to be
  // right.
  const testkit::Outcome outcome = testkit::Run(Launcher());
  ASSERT_EQ(outcome.exit_code, 0) << "signal " << outcome.signal;

  const auto stock_outcomes = Outcomes(Path("stock.txt"));
  const auto launcher_outcomes = Outcomes(Path("launcher.txt"));
  // Without this check, two runs that recorded nothing would have equal, empty outcomes and the
  // test would pass.
  ASSERT_TRUE(stock_outcomes.contains("(run)") && launcher_outcomes.contains("(run)")) << testing::PrintToString(Log());
  std::set<std::string> tests;
  for (const auto* outcomes : {&stock_outcomes, &launcher_outcomes}) {
    // "(run)" goes in as well, so a different number of tests run counts as a difference too. No
    // pattern in the table fits it.
    for (const auto& [test, kind] : *outcomes) tests.insert(test);
  }
  std::vector<std::string> unexplained;
  for (const std::string& test : tests) {
    const auto outcome_in = [&](const auto& outcomes) {
      const auto found = outcomes.find(test);
      // A test that is missing on one side counts as passed there, which lets a failure on only
      // the other side show up as a difference.
      return found == outcomes.end() ? std::string("pass") : found->second;
    };
    const std::string in_stock = outcome_in(stock_outcomes), in_launcher = outcome_in(launcher_outcomes);
    if (in_stock != in_launcher && !IsExplained(module, test, in_stock, in_launcher)) {
      unexplained.push_back(test + ": " + in_stock + " -> " + in_launcher);
    }
  }
  // Joining the lines lets one failed expectation show every unexplained test. The two reports are
  // read only when it fails.
  std::string listed;
  for (const std::string& line : unexplained) listed += line + '\n';
  EXPECT_EQ(listed, "") << "stock:\n"
                        << testkit::ReadFile(Path("stock.txt.report")) << "launcher:\n"
                        << testkit::ReadFile(Path("launcher.txt.report"));
}

INSTANTIATE_TEST_SUITE_P(, CPythonSuite, testing::ValuesIn(kModules),
                         [](const testing::TestParamInfo<const char*>& parameter) {
                           std::string name = parameter.param;
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so "test_multiprocessing_fork._TestImportStar" needs its dot
                           // replaced.
                           std::replace(name.begin(), name.end(), '.', '_');
                           return name;
                         });

}  // namespace
}  // namespace halvo
