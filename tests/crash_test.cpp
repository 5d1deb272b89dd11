/*
 * Crashes the launcher from scripts and reads back what it leaves: a report folder under dumps
 * with report.txt and attached files, and the mark that a later start can ask for. Most tests go
 * through ReportOf, which writes the script, runs the launcher, checks the signal and returns the
 * single report. Parameters and Sections parse report.txt, while the expected pytrace.log is built
 * from known line numbers of the script. Tests that crash the launcher repeatedly remove dumps
 * between the runs, since they count the reports.
 */
#include <csignal>
#include <optional>
#include <sstream>

#include "game_directory.h"
#include "testkit/isolation.h"

namespace halvo {
namespace {

namespace fs = std::filesystem;
using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

/// Where the crash comes from: the main thread, a native thread that never took the interpreter lock, a thread
/// started by a script, or a script thread and the main thread at once.
enum class Where { kMain, kNative, kScript, kTwoAtOnce };
/// As crash_kit.so numbers them.
enum class Kind { kSegmentationFault, kAbort, kStackOverflow, kException };

/// The lines of the script below that its frames stand at.
constexpr int kDeepLine = 4, kSpinLine = 7, kCrashLine = 9, kOnThreadLine = 12, kInitLine = 19;

/// Makes `depth` calls on the main thread, then crashes there, or waits there while another thread crashes.
constexpr char kScript[] = R"(import _thread, ctypes, sys, faultbay
kit = None
def deep(n, then):
    return deep(n - 1, then) if n else then()
def spin():
    kit.set_ready()
    while True: pass
def crash():
    kit.crash_now(KIND, WHERE == 'two at once')
def on_thread():
    kit.wait_ready()
    crash()
def init(_):
    global kit; kit = ctypes.CDLL(KIT); sys.setrecursionlimit(DEPTH + 100)
    for key, value in PARAMETERS: faultbay.set_param(key, value)
    print('last words')
    if WHERE == 'native': kit.crash_later(KIND)
    if WHERE in ('script', 'two at once'): _thread.start_new_thread(on_thread, ())
    deep(DEPTH, spin if WHERE in ('native', 'script') else crash)
)";

/// Texts that a careless report writer would make ambiguous.
const std::map<std::string, std::string> kParameters = {
    {"path", R"(Z:\new)"}, {"two lines", "Z:\new"}, {"key: with colon", "a: b"}, {"raw", "cr\rtab\t"}, {"[stack]", ""}};

// One run of the matrix. The depth is the argument of the first deep() call on the main thread,
// even when another thread crashes.
struct CrashCase {
  Where where;
  Kind kind;
  int depth;
};

// Writes everything but ASCII letters and digits as \xHH, so no quote, backslash or line feed can
// end or change the literal: "a: b" becomes 'a\x3a\x20b'. Bytes above 0x7F are escaped one by one,
// so a path that must come back byte for byte needs a b in front of the literal, as some callers
// add.
std::string PythonText(std::string_view text) {
  std::string literal = "'";
  for (const char c : text) {
    char escape[8];
    // Without the cast, a negative char would be widened and print as eight digits, not two.
    std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(c));
    literal += std::isalnum(static_cast<unsigned char>(c)) ? std::string(1, c) : escape;
  }
  return literal + "'";
}

// Goes from left to right once, so an escaped backslash is used up before the letter after it is
// looked at: `Z:\\new` gives `Z:\new`, not a line feed. A single backslash at the very end is
// kept, and an unknown escape gives the character itself.
std::string Unescape(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      bytes += text[i];
    } else if (const char next = text[++i]; next == 'x') {
      // Two hex digits make one byte: `\x28` gives "(". Text that does not start with a hex digit
      // makes stoi throw, which fails the test.
      bytes += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      bytes += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
  }
  return bytes;
}

/// Reads report.txt back as docs/network.md says a server should: a line's key ends at its first ": ", and "\\",
/// "\n", "\r" and "\xHH" stand for one byte each.
std::map<std::string, std::string> Parameters(const std::string& report) {
  const auto unescape = Unescape;
  std::map<std::string, std::string> parameters;
  std::istringstream lines(report);
  std::string line;
  while (std::getline(lines, line) && line != "[parameters]") continue;
  // An empty line ends the section. If there is no [parameters] heading, the loop above has used
  // up all lines and the map stays empty.
  while (std::getline(lines, line) && !line.empty()) {
    // The line is split before it is unescaped, so a key such as "key: with colon" comes back
    // whole only if the writer escaped its own ": ".
    const std::size_t colon = line.find(": ");
    if (colon == std::string::npos) return {};
    parameters[unescape(line.substr(0, colon))] = unescape(line.substr(colon + 2));
  }
  return parameters;
}

// The two expected stacks below hold only for kScript, whose line numbers they use; tests with
// scripts of their own spell out their stacks.
class Crash : public GameTest {
 protected:
  /// Runs a script that has to crash, and gives the one report that it leaves. The launcher's command line may have a
  /// prefix, such as a program that it runs under.
  fs::path ReportOf(std::string_view source, int signal, const std::vector<std::string>& prefix = {}) {
    Write("script/init.py", source);
    testkit::Command launcher = Launcher();
    // The prefix goes before the launcher's own path, so that the first word is the program to
    // start. For the signal to be seen here, that program has to become the launcher, as unshare
    // does without a fork option, rather than start it as a child.
    launcher.arguments.insert(launcher.arguments.begin(), prefix.begin(), prefix.end());
    const testkit::Outcome outcome = testkit::Run(launcher);
    EXPECT_EQ(outcome.signal, signal) << outcome.errors;
    std::vector<fs::path> reports(fs::directory_iterator(Path("dumps")), {});
    // Only folders are reports; plain files in dumps are not counted.
    std::erase_if(reports, [](const fs::path& entry) { return !fs::is_directory(entry); });
    EXPECT_EQ(reports.size(), 1u);
    // With no report, at() throws and the test fails, where [] would read past the end.
    EXPECT_EQ(reports.at(0).extension(), ".crash");
    return reports.at(0);
  }

  /// "pytrace.log" of a thread that stands in `innermost`, called from `depth` calls of deep() on the main thread.
  std::string MainThreadStack(int innermost, int depth) const {
    // The innermost frames are kept and the outer ones only counted: a depth of 100,000 makes
    // 100,003 frames, so the text ends with "90003 outer frames left out" and init does not
    // appear.
    constexpr int kWrittenFrames = 10'000;
    const std::string file = Path("script/init.py");
    std::string stack;
    // One frame for crash or spin, depth + 1 for deep, since deep(0) is a call too, and one for
    // init. A depth of 0 gives crash, deep, init.
    const int frames = depth + 3;
    for (int i = 0; i < std::min(frames, kWrittenFrames); ++i) {
      const bool is_first = i == 0, is_last = i == frames - 1;
      stack += file + "(" +
               std::to_string(is_first  ? innermost
                              : is_last ? kInitLine
                                        : kDeepLine) +
               "): " +
               (is_first  ? (innermost == kSpinLine ? "spin" : "crash")
                : is_last ? "init"
                          : "deep") +
               "\n";
    }
    if (frames > kWrittenFrames) stack += std::to_string(frames - kWrittenFrames) + " outer frames left out\n";
    return stack;
  }

  // The depth plays no part, since deep() runs on the main thread.
  std::string ScriptThreadStack() const {
    const std::string file = Path("script/init.py");
    return file + "(" + std::to_string(kCrashLine) + "): crash\n" + file + "(" + std::to_string(kOnThreadLine) +
           "): on_thread\n";
  }

  // Attached files lie in files/ under their bare names, while LogFile() has folders in front.
  std::string LogName() const { return fs::path(LogFile()).filename(); }
};

/// The sections of report.txt by heading ("" for the first lines), each line split at its first ": " and read back;
/// nothing when a line breaks the rule.
std::optional<std::map<std::string, std::map<std::string, std::string>>> Sections(const std::string& text) {
  std::map<std::string, std::map<std::string, std::string>> sections;
  std::istringstream lines(text);
  std::string line, section;
  // getline also accepts a last line without its line feed, so the end is checked apart; otherwise
  // a report cut inside its last line could pass.
  if (!std::getline(lines, line) || line != "halvo report 1" || !text.ends_with('\n')) return std::nullopt;
  bool expects_heading = false;
  while (std::getline(lines, line)) {
    if (line.empty()) {
      // The next line that is not empty must be a heading. Several empty lines in a row are
      // accepted.
      expects_heading = true;
    } else if (expects_heading) {
      if (!line.starts_with('[')) return std::nullopt;
      section = line;
      // Frames have no "key: value" form, so lines under [stack] are skipped and that heading
      // never enters the map.
      expects_heading = false;
    } else if (section != "[stack]") {
      const std::size_t colon = line.find(": ");
      if (colon == std::string::npos) return std::nullopt;
      // A section enters the map with its first line, so a heading with nothing below it looks the
      // same as a missing one. A repeated key keeps its last value.
      sections[section][Unescape(line.substr(0, colon))] = Unescape(line.substr(colon + 2));
    }
  }
  return sections;
}

/// Whether the report holds `name` whole, as `expected`, or says in [incomplete] that it is cut or missing.
void ExpectWholeOrMarked(const fs::path& report, const std::string& name, const std::string& expected) {
  // Not const, because [] adds an empty section when the heading is absent. The reference to
  // [files] stays valid when [incomplete] is added, as std::map does not move its elements.
  auto sections = Sections(testkit::ReadFile(report / "report.txt"));
  ASSERT_TRUE(sections) << report;
  const auto& files = (*sections)["[files]"];
  const auto& incomplete = (*sections)["[incomplete]"];
  // A file named here passes whatever it holds: a cut is allowed as long as it is stated.
  if (incomplete.count("files/" + name)) return;
  ASSERT_TRUE(files.count(name)) << name << " neither listed nor named as missing in " << report;
  // The size in [files] and the attached bytes are compared separately, so a wrong size fails even
  // when the content is right.
  EXPECT_EQ(files.at(name), std::to_string(expected.size())) << name << " in " << report;
  EXPECT_EQ(testkit::ReadFile(report / "files" / name), expected) << name << " in " << report;
}

class CrashMatrix : public Crash, public testing::WithParamInterface<CrashCase> {};

TEST_P(CrashMatrix, KeepsTheLogTheStandingStackAndTheMark) {
  const auto [where, kind, depth] = GetParam();
  // In the order of Where, whose value is the index; the script compares WHERE with these words.
  constexpr const char* kWhere[] = {"main", "native", "script", "two at once"};
  std::string parameters = "[";
  for (const auto& [key, value] : kParameters) parameters += "(" + PythonText(key) + ", " + PythonText(value) + "), ";
  const std::string preamble = "KIT = " + PythonText(testkit::BuiltFile("crash_kit.so")) +
                               "\nKIND = " + std::to_string(int(kind)) + "\nDEPTH = " + std::to_string(depth) +
                               "\nWHERE = '" + kWhere[int(where)] + "'\nPARAMETERS = " + parameters + "]\n";
  // The preamble goes at the end, so that the lines keep their numbers; the names are looked up when init runs.
  const bool aborts = kind == Kind::kAbort || kind == Kind::kException;
  // An uncaught C++ exception ends in std::terminate, which aborts, so it shares SIGABRT with
  // Kind::kAbort. A stack overflow arrives as SIGSEGV, like the plain fault.
  const fs::path report = ReportOf(kScript + preamble, aborts ? SIGABRT : SIGSEGV);

  const std::string text = testkit::ReadFile(report / "report.txt");
  const auto reported = Parameters(text);
  // The "?" stands for a missing parameter. An empty text would not do, because "[stack]" has an
  // empty value and would pass although it was lost.
  for (const auto& [key, value] : kParameters) EXPECT_EQ(reported.count(key) ? reported.at(key) : "?", value) << key;
  if (kind == Kind::kException) {
    EXPECT_THAT(text, HasSubstr("\nexception: out of luck\n"));
  }
  EXPECT_THAT(testkit::ReadFile(report / "files" / LogName()), HasSubstr("last words"));

  const std::string stack = testkit::ReadFile(report / "files/pytrace.log");
  // The native thread has no script frames, so the stack kept for it is the main thread's,
  // spinning in spin(). When two threads crash at once either stack may win, but it has to be one
  // of them whole, not a mixture.
  switch (where) {
    case Where::kMain: EXPECT_EQ(stack, MainThreadStack(kCrashLine, depth)); break;
    case Where::kNative: EXPECT_EQ(stack, MainThreadStack(kSpinLine, depth)); break;
    case Where::kScript: EXPECT_EQ(stack, ScriptThreadStack()); break;
    case Where::kTwoAtOnce:
      EXPECT_THAT(stack, testing::AnyOf(MainThreadStack(kCrashLine, depth), ScriptThreadStack()));
      break;
  }
  // This is a second launcher in the same game folder, so the mark has to outlive the process that
  // crashed.
  EXPECT_THAT(RunScript("import faultbay; print(faultbay.is_last_time_crash())"), ElementsAre("True"));
}

// Gives 3 * 4 * 3 + 1 = 37 cases. The depths cover the shortest stack, one that is written whole,
// and one beyond the 10,000 frames that MainThreadStack expects at most.
std::vector<CrashCase> AllCrashes() {
  std::vector<CrashCase> cases;
  for (const Where where : {Where::kMain, Where::kNative, Where::kScript}) {
    for (const Kind kind : {Kind::kSegmentationFault, Kind::kAbort, Kind::kStackOverflow, Kind::kException}) {
      for (const int depth : {0, 300, 100'000}) cases.push_back({where, kind, depth});
    }
  }
  cases.push_back({Where::kTwoAtOnce, Kind::kSegmentationFault, 300});
  return cases;
}

// GoogleTest wants unique names of letters, digits and underscores, for example
// SegfaultOnAScriptThreadDeep300. Both tables follow the order of their enums.
std::string NameOf(const testing::TestParamInfo<CrashCase>& test) {
  constexpr const char* kWhereNames[] = {"OnTheMainThread", "OnANativeThread", "OnAScriptThread", "OnTwoThreadsAtOnce"};
  constexpr const char* kKindNames[] = {"Segfault", "Abort", "StackOverflow", "Exception"};
  return std::string(kKindNames[int(test.param.kind)]) + kWhereNames[int(test.param.where)] + "Deep" +
         std::to_string(test.param.depth);
}

INSTANTIATE_TEST_SUITE_P(, CrashMatrix, testing::ValuesIn(AllCrashes()), NameOf);

TEST_F(Crash, LeavesTheScriptStackAndTheLogInAReport) {
  const fs::path report = ReportOf(R"(import faultbay
def innermost():
    faultbay.crash()
def между(): innermost()
def init(_):
    print('last words')
    между()
)",
                                   SIGSEGV);
  const std::string file = Path("script/init.py");
  // Innermost first, with the lines counted from the import. The Cyrillic name has to appear as
  // plain UTF-8, not escaped.
  const std::string stack = file + "(3): innermost\n" + file + "(4): между\n" + file + "(7): init\n";
  // The same stack is expected twice: in the log folder and as a copy in the report.
  EXPECT_EQ(testkit::ReadFile(Path("log/pytrace.log")), stack);
  EXPECT_EQ(testkit::ReadFile(report / "files/pytrace.log"), stack);
  EXPECT_THAT(testkit::ReadFile(report / "files" / LogName()), HasSubstr("last words"));

  const std::string user = testkit::OutputOf({{"id", "-un"}});
  EXPECT_THAT(testkit::ReadFile(report / "report.txt"),
              testing::AllOf(HasSubstr("project: q58\n"), HasSubstr("engine_version: launcher_dump_version\n"),
                             HasSubstr("username: " + user)));
  EXPECT_THAT(RunScript("import faultbay; print(faultbay.is_last_time_crash())"), ElementsAre("True"));
}

TEST_F(Crash, AReportOnASmallDiskHoldsEachPartWholeOrSaysItIsCut) {
  if (const auto why = testkit::WhyNoIsolation()) GTEST_SKIP() << *why;
  constexpr int kDepth = 300;
  // KIND 0 is Kind::kSegmentationFault. The settings follow the script here too, or the line
  // numbers in MainThreadStack would no longer fit.
  Write("script/init.py", std::string(kScript) + "KIT = " + PythonText(testkit::BuiltFile("crash_kit.so")) +
                              "\nKIND = 0\nDEPTH = " + std::to_string(kDepth) + "\nWHERE = 'main'\nPARAMETERS = []\n");
  for (const std::size_t kibibytes : {4, 8, 16, 24, 32, 48, 64, 112}) {
    fs::create_directories(Path("dumps"));
    // The size is passed in bytes: 4 << 10 = 4096.
    const testkit::Outcome outcome = testkit::Run(testkit::WithSmallDisk(Launcher(), Path("dumps"), kibibytes << 10));
    EXPECT_EQ(outcome.signal, SIGSEGV) << outcome.errors;
    const std::string log = testkit::ReadFile(LogFile());
    for (const fs::path& report : fs::directory_iterator(Path("dumps"))) {
      // On a very small disk there may be no finished report at all; then only the signal has been
      // checked for that size.
      if (report.extension() != ".crash") continue;
      ExpectWholeOrMarked(report, "pytrace.log", MainThreadStack(kCrashLine, kDepth));
      ExpectWholeOrMarked(report, LogName(), log);
    }
    fs::remove_all(Path("dumps"));
  }
}

TEST_F(Crash, AFaultAmongTheScriptFramesKeepsTheLogAndSaysTheStackIsCut) {
  // The script sets restype because ctypes otherwise takes a result for a C int, which would cut a
  // 64-bit pointer to the thread state.
  const fs::path report =
      ReportOf("import ctypes\nkit = ctypes.CDLL(" + PythonText(testkit::BuiltFile("crash_kit.so")) +
                   R"()
ctypes.pythonapi.PyThreadState_Get.restype = ctypes.c_void_p
def init(_):
    print('last words')
    kit.crash_with_unreadable_frames(ctypes.c_void_p(ctypes.pythonapi.PyThreadState_Get()))
)",
               SIGSEGV);
  auto sections = Sections(testkit::ReadFile(report / "report.txt"));
  ASSERT_TRUE(sections);
  EXPECT_THAT(testkit::ReadFile(report / "files" / LogName()), HasSubstr("last words"));
  EXPECT_EQ((*sections)["[files]"].count(LogName()), 1u);
  // A missing entry gives an empty text through [], so the comparison fails and shows it.
  EXPECT_EQ((*sections)["[incomplete]"]["files/pytrace.log"],
            "0 of 0 bytes kept: the crash handler met SIGSEGV as it wrote it");
}

TEST_F(Crash, AttachesNoFileThatWasPutInThePlaceOfTheLog) {
  if (const auto why = testkit::WhyNoIsolation()) GTEST_SKIP() << *why;
  Write("private.txt", "the player's own secret");
  // The launcher runs as the file's owner and can read it, so permissions alone would not keep the
  // text out of a report if the link were followed.
  fs::permissions(Path("private.txt"), fs::perms::owner_read | fs::perms::owner_write);
  // A game folder that everyone may add to, as a shared install is: sticky, so that the player's own script/ is run.
  fs::permissions(fs::path(root_).parent_path(), fs::perms::all);
  fs::permissions(root_, fs::perms::all | fs::perms::sticky_bit);
  // Whoever may write into log/ renames the log and puts a link to the private file at its name.
  const std::string swap =
      "    for name in os.listdir('log'):\n        if name.endswith('.log') and name != 'pytrace.log':\n"
      "            os.rename('log/' + name, 'log/' + name + '.old')\n"
      "            os.symlink(" +
      PythonText(Path("private.txt")) + ", 'log/' + name)\n";
  // The swap comes after the print and before the crash: "last words" is then in the renamed log,
  // and the link already stands at the log's name when the report is made.
  const std::string script =
      "import faultbay, os\ndef init(_):\n    print('last words')\n" + swap + "    faultbay.crash()\n";

  // Another user made log/ first: the log is not written there at all.
  const testkit::Command launcher = Launcher();
  ASSERT_EQ(testkit::AsUser(testkit::kAttacker,
                            [&] {
                              fs::create_directory(Path("log"));
                              // Open to everyone, so the launcher could write here. That it has no
                              // log must then come from who owns the folder, not from a refused
                              // write.
                              fs::permissions(Path("log"), fs::perms::all);
                              return 0;
                            }),
            0);
  Write("script/init.py", script);
  const testkit::Outcome outcome = testkit::Run(launcher);
  EXPECT_EQ(outcome.signal, SIGSEGV);
  EXPECT_THAT(outcome.errors, HasSubstr("No log file"));
  std::vector<fs::path> reports(fs::directory_iterator(Path("dumps")), {});
  std::erase_if(reports, [](const fs::path& entry) { return !fs::is_directory(entry); });
  ASSERT_EQ(reports.size(), 1u);
  auto sections = Sections(testkit::ReadFile(reports[0] / "report.txt"));
  ASSERT_TRUE(sections);
  // Without a log there is no file name to give, so the entry is called "files/log".
  EXPECT_EQ((*sections)["[incomplete]"]["files/log"], "0 of 0 bytes kept: the process has no log");
  for (const fs::path& file : fs::directory_iterator(reports[0] / "files")) {
    EXPECT_THAT(testkit::ReadFile(file), Not(HasSubstr("secret"))) << file;
  }
  // The second half needs a log/ that belongs to the launcher's own user, and ReportOf accepts
  // only one report in dumps.
  fs::remove_all(Path("log"));
  fs::remove_all(Path("dumps"));

  // The player's own log/, renamed in: the log comes through the descriptor that it is written through.
  const fs::path report = ReportOf(script, SIGSEGV);
  std::vector<fs::path> attached(fs::directory_iterator(report / "files"), {});
  std::erase_if(attached, [](const fs::path& file) { return file.filename() == "pytrace.log"; });
  ASSERT_EQ(attached.size(), 1u);
  // "last words" now stands only in the renamed file, so finding it shows that the log was not
  // looked up by name.
  EXPECT_THAT(testkit::ReadFile(attached[0]), AllOf(HasSubstr("last words"), Not(HasSubstr("secret"))));
}

TEST_F(Crash, WritesTheStackFileAfreshAndForTheUserAlone) {
  Write("elsewhere.txt", "precious");
  const testkit::Command launcher = Launcher();
  fs::create_directories(Path("log"));
  // The link waits at the name of the stack file before the launcher starts; writing through it
  // would overwrite "precious".
  fs::create_symlink(Path("elsewhere.txt"), Path("log/pytrace.log"));
  Write("script/init.py", "import faultbay\ndef init(_): faultbay.crash()\n");
  EXPECT_EQ(testkit::Run(launcher).signal, SIGSEGV);

  EXPECT_EQ(testkit::ReadFile(Path("elsewhere.txt")), "precious");
  EXPECT_FALSE(fs::is_symlink(Path("log/pytrace.log")));
  for (const char* file : {"log/pytrace.log", "dumps"}) {
    // Only the bits for group and others have to be clear; the owner's are left open. fs::status
    // follows links, so this describes the stack file itself only because the link is gone.
    EXPECT_EQ(fs::status(Path(file)).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none)
        << file;
  }
  EXPECT_EQ(fs::status(LogFile()).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
}

/// The attached log, whatever its name.
std::string AttachedLog(const fs::path& report) {
  // Looks in the report alone, so it works when log/ no longer exists. With no log attached it
  // gives an empty text, which fails the callers' search for "last words".
  for (const fs::path& file : fs::directory_iterator(report / "files")) {
    if (file.extension() == ".log" && file.filename() != "pytrace.log") return testkit::ReadFile(file);
  }
  return "";
}

TEST_F(Crash, KeepsTheLogAndTheScriptStackWhenTheLogFolderIsGone) {
  const std::pair<const char*, const char*> kChanges[] = {
      {"removed", "shutil.rmtree('log')"},
      {"a file", "shutil.rmtree('log'); open('log', 'w').write('not a folder')"},
  };
  for (const auto& [change, code] : kChanges) {
    const fs::path report =
        ReportOf(std::string("import faultbay, shutil\ndef init(_):\n    print('last words')\n    ") + code +
                     "\n    faultbay.crash()\n",
                 SIGSEGV);
    EXPECT_THAT(AttachedLog(report), HasSubstr("last words")) << change;
    EXPECT_EQ(testkit::ReadFile(report / "files/pytrace.log"), Path("script/init.py") + "(5): init\n") << change;
    fs::remove_all(Path("dumps"));
    fs::remove_all(Path("log"));
  }
}

TEST_F(Crash, KeepsTheLogAndTheScriptStackWhenTheLogFolderBecomesReadOnly) {
  // Root may write into a folder of any mode, but not into a read-only mount, which a mount namespace of the
  // launcher's own can make of log/ while it runs.
  if (const auto why = testkit::WhyNoIsolation()) GTEST_SKIP() << *why;
  // log/ is first bound onto itself to make it a mount of its own, so that the read-only remount
  // touches nothing else. Private propagation keeps both mounts inside the launcher's namespace.
  const fs::path report = ReportOf(R"(import faultbay, subprocess
def init(_):
    print('last words')
    subprocess.run(['mount', '--bind', 'log', 'log'], check=True)
    subprocess.run(['mount', '-o', 'remount,bind,ro', 'log'], check=True)
    faultbay.crash()
)",
                                   SIGSEGV, {"unshare", "--mount", "--propagation", "private"});
  EXPECT_THAT(AttachedLog(report), HasSubstr("last words"));
  EXPECT_EQ(testkit::ReadFile(report / "files/pytrace.log"), Path("script/init.py") + "(6): init\n");
  // Shows that the folder really was read-only, so the stack in the report cannot be a copy of a
  // file in log/.
  EXPECT_FALSE(fs::exists(Path("log/pytrace.log")));
}

TEST_F(Crash, AForkedChildReportsItsOwnStackAndLeavesNoMark) {
  Write("script/init.py", R"(import faultbay, os
def in_the_child():
    faultbay.crash()
def init(_):
    child = os.fork()
    if child == 0: in_the_child()
    print('child', child, os.waitpid(child, 0)[1])
)");
  const testkit::Outcome outcome = testkit::Run(Launcher());
  EXPECT_TRUE(outcome.Succeeded()) << outcome.errors;
  std::vector<fs::path> reports(fs::directory_iterator(Path("dumps")), {});
  std::erase_if(reports, [](const fs::path& entry) { return !fs::is_directory(entry); });
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(testkit::ReadFile(reports[0] / "files/pytrace.log"),
            Path("script/init.py") + "(3): in_the_child\n" + Path("script/init.py") + "(6): init\n");
  // The launcher itself ended well, so the next start must not take the child's crash for its own.
  EXPECT_THAT(RunScript("import faultbay; print(faultbay.is_last_time_crash())"), ElementsAre("False"));
}

TEST_F(Crash, TwoLaunchersCrashingAtOnceEachKeepTheirOwnStack) {
  // Each names its function after its process, so that a report with another's stack shows, and they meet before they
  // crash, with stacks deep enough that writing them overlaps.
  constexpr int kDepth = 3000, kRounds = 5;
  // The delimiter "py" is needed because the script contains a parenthesis followed by a quote,
  // which would end a plain raw string. The 3000 in its last line has to match kDepth.
  Write("script/init.py", R"py(import faultbay, os, sys, time
def init(_):
    sys.setrecursionlimit(10000)
    exec(f"def crash_{os.getpid()}(n):\n    return crash_{os.getpid()}(n - 1) if n else faultbay.crash()", globals())
    open(f'ready-{os.getpid()}', 'w').close()
    while len([name for name in os.listdir('.') if name.startswith('ready-')]) < 2: time.sleep(0.001)
    globals()[f"crash_{os.getpid()}"](3000)
)py");
  for (int round = 0; round < kRounds; ++round) {
    {
      // Both have to run before either is waited for: each script stays in its loop until two
      // ready files exist, so a lone launcher would never crash.
      testkit::Child first(Launcher()), second(Launcher());
      EXPECT_EQ(first.Wait().signal, SIGSEGV);
      EXPECT_EQ(second.Wait().signal, SIGSEGV);
    }
    std::vector<fs::path> reports(fs::directory_iterator(Path("dumps")), {});
    std::erase_if(reports, [](const fs::path& entry) { return !fs::is_directory(entry); });
    ASSERT_EQ(reports.size(), 2u);
    for (const fs::path& report : reports) {
      const std::string text = testkit::ReadFile(report / "report.txt");
      // "\nprocess: " is 10 characters long, so `at` is where the number starts.
      const std::size_t at = text.find("\nprocess: ") + 10;
      const std::string process = text.substr(at, text.find('\n', at) - at);
      std::string stack;
      // Counts from n = 3000 down to 0, which makes 3001 frames. They stand in "<string>" because
      // exec was given a text; its second line holds the call.
      for (int i = 0; i <= kDepth; ++i) stack += "<string>(2): crash_" + process + "\n";
      stack += Path("script/init.py") + "(7): init\n";
      const std::string attached = testkit::ReadFile(report / "files/pytrace.log");
      // EXPECT_EQ would print both stacks of 3002 lines on a failure; the first line is enough to
      // show whose stack it is.
      EXPECT_TRUE(attached == stack) << "round " << round << ", process " << process << ": "
                                     << attached.substr(0, attached.find('\n'));
    }
    fs::remove_all(Path("dumps"));
    // Old ready files would let the next round's launchers go ahead without meeting.
    for (const fs::path& entry : fs::directory_iterator(Path(""))) {
      if (entry.filename().string().starts_with("ready-")) fs::remove(entry);
    }
  }
}

TEST_F(Crash, NoNameInAStackCanForgeALine) {
  // A library whose path holds a line feed, and a script function whose file and name hold one.
  const std::string library = Path("lib\nforged: yes\\n/crash_kit.so");
  fs::create_directories(fs::path(library).parent_path());
  fs::copy_file(testkit::BuiltFile("crash_kit.so"), library);
  const fs::path report = ReportOf("import ctypes\nkit = ctypes.CDLL(b" + PythonText(library) + R"()
source = "def f():\n    kit.crash_now(0, 0)\n"
space = {'kit': kit}
exec(compile(source, 'x\ny.py', 'exec'), space)
f = space['f']
f.__code__ = f.__code__.replace(co_name='a\nb(1): forged')
def init(_): f()
)",
                                   SIGSEGV);
  const std::string text = testkit::ReadFile(report / "report.txt");
  EXPECT_THAT(text,
              testing::AllOf(Not(HasSubstr("\nforged: yes")), HasSubstr("lib\\nforged: yes\\\\n/crash_kit.so+0x")));
  EXPECT_EQ(Parameters(text).count("project"), 1u);
  const std::string stack = testkit::ReadFile(report / "files/pytrace.log");
  // The "(" of the function's name is written as \x28. Left plain, "b(1): forged" would read like
  // a file and line of its own.
  EXPECT_EQ(stack.substr(0, stack.find('\n') + 1), "x\\ny.py(2): a\\nb\\x281): forged\n");
  // One line for f and one for init; a raw line feed in either name would add more.
  EXPECT_EQ(std::count(stack.begin(), stack.end(), '\n'), 2);
}

TEST_F(Crash, AFrameLineTooLongIsCutBetweenEscapesAndKeepsItsLineFeed) {
  // Each line feed of the path takes two bytes in the report, so the frame's line would be about 5000 bytes long.
  std::string library = Path("deep");
  // Folder names on Linux may have at most 255 bytes, so the length comes from twelve folders of
  // 200 line feeds: 2400 bytes on disk, 4800 once escaped.
  for (int i = 0; i < 12; ++i) library += "/" + std::string(200, '\n');
  library += "/crash_kit.so";
  fs::create_directories(fs::path(library).parent_path());
  fs::copy_file(testkit::BuiltFile("crash_kit.so"), library);
  const fs::path report = ReportOf(
      "import ctypes\nkit = ctypes.CDLL(b" + PythonText(library) + ")\ndef init(_): kit.crash_now(0, 0)\n", SIGSEGV);

  const std::string text = testkit::ReadFile(report / "report.txt");
  // The 9 skips "\n[stack]\n" itself, so reading starts at the first frame.
  std::istringstream lines(text.substr(text.find("\n[stack]\n") + 9));
  std::string line;
  int frames = 0;
  for (; std::getline(lines, line) && !line.empty(); ++frames) {
    // Had a cut line lost its line feed, the next frame would hang on its end and the line would
    // exceed the limit below.
    EXPECT_EQ(line.front(), '#') << line.substr(0, 80);
    EXPECT_LT(line.size(), 4096u);
    // The path has no backslash of its own, so one at the end of a line is half of an escaped line
    // feed.
    EXPECT_FALSE(line.ends_with("\\")) << "a cut inside an escape";
  }
  EXPECT_GT(frames, 1);
  // The limit of 4095 bytes leaves room for the line feed within 4096.
  EXPECT_THAT(text,
              testing::ContainsRegex("\n\\[incomplete\\]\nreport.txt: [1-9] lines cut to their first 4095 bytes\n"));
  EXPECT_EQ(Parameters(text).count("project"), 1u);
}

}  // namespace
}  // namespace halvo
