/*
 * Crashes a small probe program in different ways and checks from outside how it died, what it
 * printed, which report folder it left below `dumps` and what a local server was sent. Many tests
 * run the probe once to leave a report and again to see what the next start says of it, finishes
 * or uploads. Some tests call the library in the test's own process instead, where parameters and
 * conditions outlive the test that set them. ReadReport and ValueIn make report.txt something to
 * ask by section and key, and two further fixtures add a nearly full disk and a second user.
 */
#include "faultbay/faultbay.h"

#include <gmock/gmock.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "testkit/http_server.h"
#include "testkit/isolation.h"
#include "testkit/process_state.h"

namespace {

namespace fs = std::filesystem;
using namespace halvo::testkit;
using namespace std::literals;
using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::SizeIs;

/// report.txt read by the rule of docs/network.md: the first line, then "key: value" lines, and sections that each
/// follow an empty line and a heading; in [stack] the lines are frames. Keys and values are given unescaped, a frame
/// line as its key. Nothing when a line breaks the rule.
using Sections = std::map<std::string, std::vector<std::pair<std::string, std::string>>>;

// Undoes the escapes in one pass from the left, so that an escaped backslash cannot join with what
// follows it: `\\n` gives a backslash and an n, not a line feed. An escape that is not known or
// that the text ends inside is copied as it stands, which lets a test notice a cut in the middle
// of one.
std::string Unescape(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (text[i] == '\\' && (next == '\\' || next == 'n' || next == 'r')) {
      bytes += next == 'n' ? '\n' : next == 'r' ? '\r' : '\\';
      ++i;
    } else if (text[i] == '\\' && next == 'x' && i + 3 < text.size()) {
      bytes += static_cast<char>(std::stoi(std::string(text.substr(i + 2, 2)), nullptr, 16));
      // Three here and one from the loop step over the four characters of `\x3a`.
      i += 3;
    } else {
      bytes += text[i];
    }
  }
  return bytes;
}

// Lines before the first heading go under the key "". A section gets its entry with its first
// line, so a heading with nothing below it is accepted but leaves no entry, and `count` gives 0
// for it.
std::optional<Sections> ReadReport(const std::string& text) {
  std::istringstream lines(text);
  std::string line, section;
  // getline hides whether the last line had its line feed, so the end of the text is looked at
  // separately. An empty text already fails at getline, which keeps back() from being called on
  // it.
  if (!std::getline(lines, line) || line != "halvo report 1" || text.back() != '\n') return std::nullopt;
  Sections sections;
  bool expects_heading = false;
  while (std::getline(lines, line)) {
    if (line.empty()) {
      expects_heading = true;
    } else if (expects_heading) {
      if (!line.starts_with('[') || !line.ends_with(']')) return std::nullopt;
      section = line;
      expects_heading = false;
    } else if (section == "[stack]") {
      if (!line.starts_with('#')) return std::nullopt;
      sections[section].push_back({Unescape(line), ""});
    } else {
      // The line is split before it is unescaped. The key `a: b` is written as `a\x3a b`, so the
      // first ": " is the separator; unescaping first would split such a key in two.
      const std::size_t colon = line.find(": ");
      if (colon == std::string::npos) return std::nullopt;
      sections[section].push_back({Unescape(line.substr(0, colon)), Unescape(line.substr(colon + 2))});
    }
  }
  return sections;
}

/// The value of the first line with the key in the section, or "?".
std::string ValueIn(const Sections& sections, const std::string& section, const std::string& key) {
  // `at` throws for a section that is not there, so a missing section and a missing key both give
  // "?".
  if (!sections.count(section)) return "?";
  for (const auto& [line_key, value] : sections.at(section)) {
    if (line_key == key) return value;
  }
  return "?";
}

class FaultBayTest : public testing::Test {
 protected:
  // The text is 8 bytes long, which is the "8" that tests expect for notes.txt in [files]. The
  // member `dir` is set before this body runs.
  FaultBayTest() { dir.Write("notes.txt", "attached"); }

  // The probe starts in the test's folder because it opens notes.txt by a relative name and its
  // dumps have to land where Reports looks.
  Command Probe(const std::string& action, const std::string& url = "") const {
    return {.arguments = {BuiltFile("crash_probe"), action, url}, .directory = dir.Path()};
  }

  // The set puts the entries in order of name, which a directory iterator does not promise. It
  // throws when the folder is missing, so tests that expect no folder ask `fs::exists` instead.
  static std::set<fs::path> Entries(const fs::path& folder) { return {fs::directory_iterator(folder), {}}; }

  // Folder names begin with date and time, so the order by name is oldest first. Plain files in
  // the dump folder are left out.
  std::vector<fs::path> Reports() const {
    std::vector<fs::path> reports;
    for (const fs::path& entry : Entries(dir / "dumps")) {
      if (fs::is_directory(entry)) reports.push_back(entry);
    }
    return reports;
  }

  // The library takes its dump folder from the working directory at its first use, so every test works in one folder.
  const TempDir& dir = FreshWorkDir();
};

// The action is a key of the probe's table, and the text is a regular expression looked for
// anywhere in report.txt. In it `.*` has to cross line feeds to get from the head of the report to
// the stack, while `[^\n]*` holds a match to one frame line.
struct CrashCase {
  std::string action;
  int signal;
  std::string expected_text;
};

class CrashTest : public FaultBayTest, public testing::WithParamInterface<CrashCase> {};

// Runs the probe three times in one folder: the first run crashes, the second says so, and the
// third no longer does. The order matters, as being told of the crash uses it up.
TEST_P(CrashTest, LeavesOneReportAndTheNextRunKnows) {
#if defined(__SANITIZE_THREAD__)
  if (GetParam().action.ends_with("in callback")) GTEST_SKIP() << "this sanitizer blocks signals inside a handler";
  if (GetParam().action.starts_with("restore with signal"))
    GTEST_SKIP() << "this sanitizer answers for the action before from a table of its own";
  if (GetParam().action == "double free") GTEST_SKIP() << "this sanitizer catches the double free before the C library";
#elif defined(__SANITIZE_ADDRESS__)
  if (GetParam().action == "overflow in callback") GTEST_SKIP() << "this sanitizer trips over abandoned frames";
  if (GetParam().action == "double free") GTEST_SKIP() << "this sanitizer catches the double free before the C library";
#endif
  // The full name is needed in test bodies: testing::Test has a private member Run, which is found
  // first and would hide this one.
  const Outcome outcome = halvo::testkit::Run(Probe(GetParam().action));
  EXPECT_EQ(outcome.output, "clean\n");
  EXPECT_EQ(outcome.signal, GetParam().signal) << outcome.errors;

  // This has to be an ASSERT, since front() on an empty list is undefined.
  ASSERT_THAT(Reports(), SizeIs(1));
  const fs::path report = Reports().front();
  EXPECT_EQ(report.extension(), ".crash");
  const std::optional<Sections> sections = ReadReport(ReadFile(report / "report.txt"));
  ASSERT_TRUE(sections) << ReadFile(report / "report.txt");
  EXPECT_EQ(ValueIn(*sections, "[files]", "notes.txt"), "8");
  EXPECT_FALSE(sections->count("[incomplete]"));
  // The raw text is searched here, not the parsed one, so that headings and line feeds count too.
  // The probe hands the key over as its `appkey` parameter, and it must not show up anywhere in
  // the report.
  EXPECT_THAT(ReadFile(report / "report.txt"),
              AllOf(HasSubstr("\nproject: probe\n"), HasSubstr("\n[stack]\n#00 "),
                    testing::ContainsRegex(GetParam().expected_text), Not(HasSubstr("the-secret-key"))));
  EXPECT_EQ(ReadFile(report / "files/notes.txt"), "attached");
  // The action "full dump" is the one case that calls setDumpType(1) before it crashes.
  EXPECT_EQ(fs::exists(report / "files/stack.bin"), GetParam().action == "full dump");
  if (GetParam().action == "crash beside a counter") {
    // The probe's callback reads a counter that another thread drives, sleeps for 100 ms and reads
    // it again; "still" means that both readings were equal.
    EXPECT_EQ(ReadFile(report / "files/stood.txt"), "still") << "the other thread ran on";
  }

  EXPECT_EQ(OutputOf(Probe("nothing")), "crashed\n");
  EXPECT_EQ(OutputOf(Probe("nothing")), "clean\n");
}

// For the cases that fail inside the callback, the report must keep the first signal. In "fault in
// callback" the program aborts, the callback attaches notes.txt and then writes to null: the run
// still ends with SIGABRT and the notes are still in the report. The overflow cases look for frame
// #127, so at least 128 frames must be written.
const CrashCase kCrashes[] = {
    {"null write", SIGSEGV, "signal: SIGSEGV\naddress: 0x0\n.*#00 [^\n]*WriteToNull"},
    {"call through null", SIGSEGV, "rip: 0x0\n"},
    {"abort", SIGABRT, "signal: SIGABRT\n.* main "},
    {"throw", SIGABRT, "exception: out of luck\n"},
    {"overflow", SIGSEGV, "#127 [^\n]*Recurse"},
    {"overflow on a thread", SIGSEGV, "#127 [^\n]*Recurse"},
    {"crash beside a counter", SIGSEGV, "#00 [^\n]*WriteToNull"},
    {"two threads", SIGSEGV, "#00 [^\n]*WriteToNull"},
    {"fault in callback", SIGABRT, "signal: SIGABRT\n"},
    {"overflow in callback", SIGABRT, "signal: SIGABRT\n"},
    {"hang in callback", SIGABRT, "signal: SIGABRT\n"},
    {"full dump", SIGSEGV, "WriteToNull"},
    {"double free", SIGABRT, "\nabort message: [^\n]*double free"},
    {"chain with signal", SIGSEGV, "signal: SIGSEGV\n"},
    {"chain with sysv_signal", SIGSEGV, "signal: SIGSEGV\n"},
    {"chain with bsd_signal", SIGSEGV, "signal: SIGSEGV\n"},
    {"chain with sigset", SIGSEGV, "signal: SIGSEGV\n"},
    {"restore with signal then null write", SIGSEGV, "#00 [^\n]*WriteToNull"},
    {"restore with signal then overflow", SIGSEGV, "#127 [^\n]*Recurse"},
    {"own handler that resets and returns", SIGSEGV, "address: 0x0\n.*#00 [^\n]*WriteToNull"},
};

// Test names may hold letters, digits and underscores, and must differ. "null write" becomes
// null_write; an action with a comma, as the probe has some, would need more than this
// replacement.
INSTANTIATE_TEST_SUITE_P(, CrashTest, testing::ValuesIn(kCrashes), [](const auto& test) {
  std::string name = test.param.action;
  std::replace(name.begin(), name.end(), ' ', '_');
  return name;
});

// Sends the probe a signal by `kill` while no report is being written. It must end a program that
// left it at the default, reach one that waits for it, and run a handler that the program set.
TEST_F(FaultBayTest, TheStopSignalOutsideAReportDoesWhatTheProgramSaid) {
  struct Case {
    std::string action;
    int signal;
    std::string output;
  };
  // The number must agree with StrayStopSignal in the probe. A signal of 0 means that the run was
  // not ended by one.
  const Case kCases[] = {
      {"stray stop", SIGRTMIN + 3, "clean\n"},
      {"stray stop, blocked and waited for", 0, "clean\nwaited for 1 from 1\n"},
      {"stray stop, handled", 0, "clean\nhandled, and asked gives it\n"},
  };
  for (const Case& test : kCases) {
    // If the signal froze the program, the probe's own watch thread would print "frozen" and exit
    // with 99 after ten seconds, so that fault shows as a wrong outcome and not as a test that
    // hangs.
    const Outcome outcome = halvo::testkit::Run(Probe(test.action));
    EXPECT_EQ(outcome.signal, test.signal) << test.action;
    EXPECT_EQ(outcome.output, test.output) << test.action;
    EXPECT_FALSE(fs::exists(dir / "dumps")) << test.action;
  }
}

TEST_F(FaultBayTest, AChildForkedWhileThreadsStartCanStartThreads) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "this sanitizer starts no thread in a child forked from several";
#elif defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "this sanitizer's own list of threads may be locked in a child forked from several";
#endif
  const Outcome outcome = halvo::testkit::Run(Probe("fork while threads start"));
  EXPECT_TRUE(outcome.Succeeded()) << outcome.errors;
  // The 1 after "forks" is a truth value, not a count: the probe prints whether it forked at all
  // while threads were starting.
  EXPECT_EQ(outcome.output, "clean\nforks 1, children that did not start a thread: 0\n");
}

TEST_F(FaultBayTest, ARunWithoutReportsMakesNoFolder) {
  EXPECT_EQ(OutputOf(Probe("nothing")), "clean\n");
  EXPECT_FALSE(fs::exists(dir / "dumps"));
}

// One report goes through three starts, and only the last answer may remove it. A refused
// connection counts as status 0 and keeps the report just as status 500 does.
TEST_F(FaultBayTest, ACrashIsKeptUntilALaterRunGetsStatus200) {
  HttpServer server;
  halvo::testkit::Run(Probe("null write"));
  // Read now, because the folder is gone once the upload succeeds.
  const std::string text = ReadFile(Reports().at(0) / "report.txt");

  const std::pair<std::string, std::string> kAttempts[] = {
      {"http://127.0.0.1:1/", "status 0"},
      {server.Url("/status/500"), "status 500"},
      {server.Url("/status/200"), "status 200"},
  };
  for (const auto& [url, status] : kAttempts) {
    EXPECT_THAT(Reports(), SizeIs(1));
    Child probe(Probe("nothing", url));
    // The first line differs between rounds, "crashed" at the first start and "clean" at the later
    // ones, so it is passed over here.
    probe.ReadLine();
    EXPECT_EQ(probe.ReadLine(), status);
    EXPECT_TRUE(probe.Wait().Succeeded());
  }
  EXPECT_THAT(Reports(), IsEmpty());
  // The server numbers its requests from 1. The first attempt went to another port, so status 500
  // answered request 1 and this is request 2.
  EXPECT_EQ(server.Files().Read("2/report/report.txt"), text);
  EXPECT_EQ(server.Files().Read("2/file/notes.txt"), "attached");
  // The key travels as a field of its own in the upload, although it is kept out of report.txt.
  EXPECT_EQ(server.Files().Read("2/appkey"), "the-secret-key");
}

TEST_F(FaultBayTest, AServerThatNeverAnswersHoldsUpNeitherPostNorStartNorExit) {
  HttpServer server;
  for (const char* action : {"post", "nothing"}) {
    Child probe(Probe(action, server.Url("/silent")));
    EXPECT_EQ(probe.ReadLine(), "clean");
    // Waiting for the request first makes sure that a transfer is open when the exit is timed.
    EXPECT_EQ(server.NextRequest(), "POST /silent");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(probe.Wait().Succeeded());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s) << "a transfer gives up by itself after a minute";
  }
  // Request 1 came from the run that posted, request 2 from the next start, which found the report
  // still there. The `sv` keeps all three bytes of the content; a plain literal would end at the
  // zero byte.
  EXPECT_EQ(server.Files().Read("2/file/net.other"), "a\0b"sv);
  EXPECT_THAT(Reports(), SizeIs(1));
}

TEST_F(FaultBayTest, ACrashDuringAnUploadKeepsBothReports) {
  HttpServer server;
  halvo::testkit::Run(Probe("null write"));
  // This action waits for input before it crashes, so the test can pick the moment: the newline is
  // written only after the server has seen the upload begin.
  Child probe(Probe("crash on input", server.Url("/silent")));
  EXPECT_EQ(probe.ReadLine(), "crashed");
  EXPECT_EQ(server.NextRequest(), "POST /silent");
  probe.Write("\n");
  EXPECT_EQ(probe.Wait().signal, SIGSEGV);

  ASSERT_THAT(Reports(), SizeIs(2));
  for (const fs::path& report : Reports()) EXPECT_EQ(report.extension(), ".crash");
  Child next(Probe("nothing", server.Url("/status/200")));
  EXPECT_EQ(next.ReadLine(), "crashed");
  // One status for each of the two reports, the old one and the one from the crash during its
  // upload.
  EXPECT_EQ(next.ReadLine(), "status 200");
  EXPECT_EQ(next.ReadLine(), "status 200");
  EXPECT_TRUE(next.Wait().Succeeded());
  EXPECT_THAT(Reports(), IsEmpty());
}

// Runs the library in this process and gives it keys, values and file names that would forge
// lines, headings or paths if they were written as they are.
TEST_F(FaultBayTest, OutsideTextsCannotBreakOutOfAReport) {
  safelyUnbindCondition("scene", "shop");  // The conditions are the process's, and a repeated run finds it bound.
  setParam("uid", "7\nkind: forged");
  // A backslash followed by n here, a real line feed in the next call. They must stay apart in the
  // report, as `Z:\\new` and `Z:\new`.
  setParam("path", "Z:\\new");
  setParam("two lines", "Z:\new");
  setParam("a: b\r", "c\x01");
  // Unescaped, this key would start its line like a section heading.
  setParam("[stack]", "");
  // The result tells whether something changed. One key can hold several values at once: binding
  // "shop" does not replace "login", which can still be unbound once, and only "shop" is left for
  // the report.
  EXPECT_TRUE(safelyBindCondition("scene", "login"));
  EXPECT_FALSE(safelyBindCondition("scene", "login"));
  EXPECT_TRUE(safelyBindCondition("scene", "shop"));
  EXPECT_TRUE(safelyUnbindCondition("scene", "login"));
  EXPECT_FALSE(safelyUnbindCondition("scene", "login"));

  // Each entry is a name in the report and the path to copy from. A slash becomes an underscore,
  // and a name that is taken, empty or ".." gets a number in front: the second "same" becomes
  // "2-same" and ".." becomes "2-..". The missing file and the endless device leave no file.
  const FaultBayFile further[] = {{"same", "notes.txt"}, {"same", "notes.txt"}, {"..", "notes.txt"},
                                  {"", "notes.txt"},     {"lost", "missing"},   {"endless", "/dev/zero"}};
  postFileEx({"../../escaped", "notes.txt"}, further, std::size(further), "OTHER");

  const fs::path files = Reports().at(0) / "files";
  EXPECT_THAT(Entries(files),
              ElementsAre(files / ".._.._escaped", files / "2-", files / "2-..", files / "2-same", files / "same"));
  EXPECT_THAT(ReadFile(Reports().at(0) / "report.txt"),
              AllOf(HasSubstr("\nuid: 7\\nkind: forged\n"), HasSubstr("\npath: Z:\\\\new\n"),
                    HasSubstr("\ntwo lines: Z:\\new\n"), HasSubstr("\na\\x3a b\\r: c\\x01\n"),
                    HasSubstr("\n\\x5bstack]: \n"), HasSubstr("[conditions]\nscene: shop\n\n")));
}

// Thirty errors are posted and twenty stay, so 1 to 10 are gone and 11 is the oldest left. The
// crash is older than all of them and must still be there.
TEST_F(FaultBayTest, OnlyTheNewestErrorsAreKeptAndTheyPushOutNoCrash) {
  halvo::testkit::Run(Probe("abort"));
  for (int i = 1; i <= 30; ++i) postScriptError("", 0, std::to_string(i).c_str());

  std::vector<fs::path> reports = Reports();
  // Takes the crash out of the list as it counts it, so that what remains are the errors alone.
  EXPECT_EQ(std::erase_if(reports, [](const fs::path& report) { return report.extension() == ".crash"; }), 1u);
  ASSERT_THAT(reports, SizeIs(20));
  EXPECT_TRUE(fs::exists(reports.front() / "files/11"));
}

}  // namespace

namespace {

/// A file in the working directory, `size` bytes long, made for a test.
void WriteFileOfSize(const fs::path& path, std::size_t size) { WriteFile(path, std::string(size, 'n')); }

TEST_F(FaultBayTest, ATooLongTextIsCutBetweenWholeCharactersAndEscapesAndSaysSo) {
  EXPECT_EQ(halvo::testkit::Run(Probe("long exception")).signal, SIGABRT);
  const std::string text = ReadFile(Reports().at(0) / "report.txt");
  const std::optional<Sections> sections = ReadReport(text);
  ASSERT_TRUE(sections) << text;

  // Must build the same text as ThrowALongText in the probe, because what was kept is compared
  // with its beginning.
  std::string thrown;
  while (thrown.size() < 5000) thrown += "line\nfeed \xff\xfe \xe2\x82\xac ";
  const std::string exception = ValueIn(*sections, "", "exception");
  // The limit holds for the escaped line, so fewer bytes of the original fit: each round of 17
  // bytes takes 24 in the report, as the line feed becomes two characters and the two bad bytes
  // four each.
  EXPECT_GT(exception.size(), 1000u);
  EXPECT_LT(exception.size(), thrown.size());
  // A cut inside `\xff` would leave something like `\xf`, which Unescape copies as it stands, and
  // the text would no longer be a beginning of what was thrown.
  EXPECT_EQ(thrown.substr(0, exception.size()), exception) << "a cut falls between whole escapes";
  EXPECT_THAT(text, AllOf(HasSubstr("\nexception: line\\nfeed \\xff\\xfe \xe2\x82\xac line"), Not(HasSubstr("\xff"))));
  EXPECT_EQ(ValueIn(*sections, "[parameters]", "project"), "probe") << "the cut line keeps its line feed";
  EXPECT_EQ(ValueIn(*sections, "[incomplete]", "report.txt"), "1 lines cut to their first 4095 bytes");
}

/// The dump folder on a disk with little room: what runs in it, each start at a time, and then what the folder holds.
class SmallDiskTest : public FaultBayTest {
 protected:
  // Gives "skip: " and the reason when no isolation is to be had, since GTEST_SKIP returns without
  // a value and works only in the test body; each caller must look for it first. In the script
  // `$1` is the probe, as the word "sh" fills `$0`. The script prints what the dump folder holds
  // while the small disk is still in use.
  std::string RunOnSmallDisk(std::size_t disk_bytes, const std::string& script) const {
    if (const auto why = WhyNoIsolation()) return "skip: " + *why;
    fs::create_directory(dir / "dumps");
    const Command command = {.arguments = {"/bin/sh", "-c", script, "sh", BuiltFile("crash_probe")},
                             .directory = dir.Path()};
    const Outcome outcome = halvo::testkit::Run(WithSmallDisk(command, dir / "dumps", disk_bytes));
    errors = outcome.errors;
    return outcome.output;
  }

  // What the last run wrote to its error output, kept for failure messages; mutable because
  // RunOnSmallDisk is const.
  mutable std::string errors;
  // Prints "== crash" or "== part", the ending of each folder's name, and then its report.txt. The
  // pattern wants a dot in the name, so the filler file is passed over.
  static constexpr char kShowReports[] =
      "for report in dumps/*.*; do echo \"== ${report##*.}\"; cat \"$report/report.txt\"; done";
};

TEST_F(SmallDiskTest, AReportThatCannotBeWrittenWholeIsNeverFinishedAsWhole) {
  // Far larger than the disk of 16 KiB, so the copy fails halfway and leaves no room; its
  // complaint is thrown away.
  WriteFileOfSize(dir / "filler", 1 << 20);
  // The disk is full before the crash; at the next start it still is, and at the one after it has room again.
  const std::string output = RunOnSmallDisk(
      16 << 10, std::string("cp filler dumps/ 2>/dev/null;") + "$1 'null write' </dev/null; $1 nothing </dev/null;" +
                    kShowReports + "; rm dumps/filler; $1 nothing </dev/null;" + kShowReports);
  if (output.starts_with("skip: ")) GTEST_SKIP() << output;

  // The reports are printed twice, before and after the filler is removed. This finds the line
  // feed before the second heading, so the heading itself starts one further on.
  const std::size_t second_look = output.find("\n== ", output.find("== part") + 1);
  ASSERT_NE(output.find("== part\n"), std::string::npos) << output;
  EXPECT_EQ(output.find("== crash"), second_look + 1) << output;
  EXPECT_EQ(output.find("== part"), output.rfind("== part")) << "left unfinished once\n" << output;
  // Skips the line feed and the heading line "== crash" with its own line feed, ten characters in
  // all.
  const std::string finished = output.substr(second_look + 10);
  const std::optional<Sections> sections = ReadReport(finished);
  ASSERT_TRUE(sections) << finished << errors;
  EXPECT_THAT(
      ValueIn(*sections, "[incomplete]", "report.txt"),
      testing::MatchesRegex("[0-9]+ of [0-9]+ bytes kept: the process that wrote it ended before it was whole"));
}

TEST_F(SmallDiskTest, AStartOnAStillFullDiskLeavesAnUnfinishedReportAsItWas) {
  // One page is left: report.txt fills it and ends inside a line.
  WriteFileOfSize(dir / "filler", 28 << 10);
  const std::string output = RunOnSmallDisk(
      32 << 10, std::string("cp filler dumps/ 2>/dev/null; $1 'null write, long parameters' </dev/null;") +
                    "cat dumps/*.part/report.txt; echo '== after'; $1 nothing </dev/null; cat dumps/*.part/report.txt");
  if (output.starts_with("skip: ")) GTEST_SKIP() << output;
  const std::size_t after = output.find("== after\n");
  ASSERT_NE(after, std::string::npos) << output << errors;
  // The first 6 characters are the probe's "clean" line. The unfinished report ends without a line
  // feed, so the marker follows directly on its last byte.
  const std::string before = output.substr(6, after - 6);
  // Steps over the 9 characters of the marker line and then over the line that the second start
  // printed.
  EXPECT_EQ(output.substr(output.find('\n', after + 9) + 1), before) << output;
}

// The start has only to rename the folder; the text must stay the same to the byte, without a
// second [incomplete] section. The first two lines are the 27 bytes that the last one speaks of.
TEST_F(FaultBayTest, AnEndingThatAnEarlierStartWroteIsNotWrittenAgain) {
  // As a start leaves it that ended between its write and the folder's new name.
  const std::string text = std::string("halvo report 1\nkind: crash\n\n[incomplete]\n") +
                           "report.txt: 27 of 40 bytes kept: the process that wrote it ended before it was whole\n";
  fs::create_directories(dir / "dumps/20260101-000000-1-0001.part/files");
  fs::permissions(dir / "dumps", fs::perms::owner_all);
  WriteFile(dir / "dumps/20260101-000000-1-0001.part/report.txt", text);
  // The probe says "clean" although an unfinished crash report lies there: whether the last run
  // crashed is not taken from the report folders.
  EXPECT_EQ(OutputOf(Probe("nothing")), "clean\n");
  ASSERT_THAT(Reports(), SizeIs(1));
  EXPECT_EQ(Reports().at(0).extension(), ".crash");
  EXPECT_EQ(ReadFile(Reports().at(0) / "report.txt"), text);
}

TEST_F(FaultBayTest, ALongParameterOrConditionIsCutAndCounted) {
  std::string long_text;
  // Two bytes for each character make 6,000, well above the limit for a line. With "long: " in
  // front, at most 4,088 of them fit whole into 4,095.
  for (int i = 0; i < 3000; ++i) long_text += "\xc3\xa9";
  setParam("long", long_text.c_str());
  safelyBindCondition("long", long_text.c_str());
  postOtherError("x", 1, "long.other");
  // Parameters and conditions belong to this process, so they are cleared for the tests that run
  // after this one.
  setParam("long", "");
  safelyUnbindCondition("long", long_text.c_str());

  const std::string text = ReadFile(Reports().at(0) / "report.txt");
  const std::optional<Sections> sections = ReadReport(text);
  ASSERT_TRUE(sections) << text;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 4095u) << line.substr(0, 40);
  for (const char* section : {"[parameters]", "[conditions]"}) {
    const std::string kept = ValueIn(*sections, section, "long");
    EXPECT_GT(kept.size(), 4000u) << section;
    EXPECT_TRUE(long_text.starts_with(kept)) << section << ": cut inside a character";
  }
  // One line cut in [parameters] and one in [conditions].
  EXPECT_EQ(ValueIn(*sections, "[incomplete]", "report.txt"), "2 lines cut to their first 4095 bytes");
}

TEST_F(SmallDiskTest, AnAttachmentCutByAFullDiskIsMarkedWithWhatIsLeft) {
  // Needs six pages of 4 KiB, and the filler leaves just six. Report.txt takes at least one, so at
  // most 20,480 bytes of the notes can be kept.
  constexpr std::size_t kNotes = 22'528;
  WriteFileOfSize(dir / "notes.txt", kNotes);
  WriteFileOfSize(dir / "filler", 40 << 10);
  // Of 64 KiB, the filler leaves six pages: enough for report.txt, not for all of the notes.
  const std::string output = RunOnSmallDisk(
      64 << 10, std::string("cp filler dumps/; $1 'null write' </dev/null; rm dumps/filler;") + kShowReports);
  if (output.starts_with("skip: ")) GTEST_SKIP() << output;

  ASSERT_TRUE(output.starts_with("clean\n== crash\n")) << output << errors;
  const std::optional<Sections> sections = ReadReport(output.substr(output.find('\n', 6) + 1));
  ASSERT_TRUE(sections) << output;
  const std::string kept = ValueIn(*sections, "[files]", "notes.txt");
  // Has to stop the test here, as stoul would throw on "?".
  ASSERT_NE(kept, "?") << output;
  EXPECT_LT(std::stoul(kept), kNotes);
  EXPECT_EQ(ValueIn(*sections, "[incomplete]", "files/notes.txt"),
            kept + " of " + std::to_string(kNotes) + " bytes kept: No space left on device");
}

// The file is one hole with four bytes at its end, so 6 GiB cost next to no disk space. The size
// does not fit into 32 bits, and the time limit would catch a copy that reads its way through from
// the start.
TEST_F(FaultBayTest, ALongLogKeepsItsEndWithinTheCap) {
  constexpr std::uint64_t kLogSize = 6ull << 30, kCap = 8 << 20;
  {
    const int log = open((dir / "long.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_EQ(ftruncate(log, kLogSize - 4), 0);
    ASSERT_EQ(pwrite(log, "end\n", 4, kLogSize - 4), 4);
    close(log);
  }
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(halvo::testkit::Run(Probe("attach a long log")).signal, SIGSEGV);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);

  const fs::path report = Reports().at(0);
  EXPECT_EQ(report.extension(), ".crash");
  EXPECT_EQ(fs::file_size(report / "files/long.log"), kCap);
  const std::string copy = ReadFile(report / "files/long.log");
  EXPECT_TRUE(copy.ends_with("\0\0end\n"));
  const std::optional<Sections> sections = ReadReport(ReadFile(report / "report.txt"));
  ASSERT_TRUE(sections);
  EXPECT_EQ(ValueIn(*sections, "[incomplete]", "files/long.log"),
            std::to_string(kCap) + " of " + std::to_string(kLogSize) + " bytes kept: longer than the cap");
}

TEST_F(FaultBayTest, AReportCutShortByAKillIsFinishedMarkedAndSentByTheNextStart) {
  HttpServer server;
  {
    Child probe(Probe("hang in callback, announced"));
    EXPECT_EQ(probe.ReadLine(), "clean");
    // The callback prints this after it has attached the notes, so the kill surely falls after the
    // attachment and before the report is finished.
    EXPECT_EQ(probe.ReadLine(), "hanging");
    EXPECT_EQ(probe.Kill(SIGKILL).signal, SIGKILL);
  }
  ASSERT_THAT(Reports(), SizeIs(1));
  EXPECT_EQ(Reports().at(0).extension(), ".part");

  Child next(Probe("nothing", server.Url("/status/200")));
  EXPECT_EQ(next.ReadLine(), "crashed");
  EXPECT_EQ(next.ReadLine(), "status 200");
  EXPECT_TRUE(next.Wait().Succeeded());
  EXPECT_THAT(Reports(), IsEmpty());

  // The local folder is removed after status 200, so the finished report is checked in the copy
  // that the server received.
  const std::string sent = server.Files().Read("1/report/report.txt");
  const std::optional<Sections> sections = ReadReport(sent);
  ASSERT_TRUE(sections) << sent;
  EXPECT_EQ(ValueIn(*sections, "", "kind"), "crash");
  EXPECT_EQ(ValueIn(*sections, "[files]", "notes.txt"), "8");
  EXPECT_THAT(ValueIn(*sections, "[incomplete]", "report.txt"), HasSubstr(" bytes kept: the process that wrote it"));
  EXPECT_EQ(server.Files().Read("1/file/notes.txt"), "attached");
}

TEST_F(FaultBayTest, AForkedChildReportsItsOwnCrashAndLeavesNoMark) {
  const Outcome outcome = halvo::testkit::Run(Probe("crash in a child"));
  EXPECT_TRUE(outcome.Succeeded()) << outcome.errors;
  // The probe prints "child", the process id and how the child ended; the id must be the one in
  // the report, not that of the parent.
  const std::string child = outcome.output.substr(outcome.output.find("child ") + 6);
  ASSERT_THAT(Reports(), SizeIs(1));
  const std::optional<Sections> sections = ReadReport(ReadFile(Reports().at(0) / "report.txt"));
  ASSERT_TRUE(sections);
  EXPECT_EQ(ValueIn(*sections, "", "process"), child.substr(0, child.find(' ')));
  EXPECT_EQ(OutputOf(Probe("nothing")), "clean\n") << "the program itself did not crash";
}

/// What another user can do to the dump folder when it lets them: made by the user with a lax mode, or made by them.
class PlantedTest : public FaultBayTest {
 protected:
  // Skipping here keeps the test bodies from running. The folder is opened to all so that the
  // other user can create things in it, while the secret can be read by its owner alone.
  void SetUp() override {
    if (const auto why = WhyNoIsolation()) GTEST_SKIP() << *why;
    dir.Write("secret.key", "the user's own secret");
    fs::permissions(dir / "secret.key", fs::perms::owner_read | fs::perms::owner_write);
    fs::permissions(dir.Path(), fs::perms::all);
  }

  /// A report folder planted by the other user, with the given files below it.
  void Plant(const std::string& name, const std::vector<std::pair<std::string, std::string>>& links) const {
    // Runs as the other user, so that the folders, links and listing belong to them. The listing
    // names each link with a size of 21, the length of the text in secret.key, to look like a
    // genuine report.
    const int result = AsUser(kAttacker, [&] {
      fs::create_directories(fs::path(dir / "dumps") / name / "files");
      std::string listing = "halvo report 1\nkind: crash\n\n[files]\n";
      for (const auto& [file, target] : links) {
        if (file != "report.txt") listing += fs::path(file).filename().string() + ": 21\n";
      }
      bool has_text = false;
      for (const auto& [file, target] : links) {
        fs::create_symlink(target, fs::path(dir / "dumps") / name / file);
        has_text |= file == "report.txt";
      }
      // Written only when report.txt is not itself a link, since writing would follow the link to
      // its target.
      if (!has_text) WriteFile(fs::path(dir / "dumps") / name / "report.txt", listing);
      return 0;
    });
    ASSERT_EQ(result, 0);
  }
};

TEST_F(PlantedTest, NothingThatAnotherUserPlantedIsSentFollowedOrCountedAndTheFolderIsClosed) {
  halvo::testkit::Run(Probe("null write"));
  const fs::path genuine = Reports().at(0);
  fs::permissions(dir / "dumps", fs::perms::all);  // As a umask of 0 would have made it.

  // The year 2999 makes the planted names sort after the genuine report, as if they were newer.
  // With the twenty below there are 22, enough to push the genuine one out if they were counted.
  Plant("29991231-235959-1-0001.crash", {{"report.txt", dir / "secret.key"}});
  Plant("29991231-235959-1-0002.crash", {{"files/x", dir / "secret.key"}, {"files/zero", "/dev/zero"}});
  for (int i = 3; i < 23; ++i) Plant("29991231-235959-1-" + std::to_string(1000 + i) + ".crash", {});
  fs::create_symlink(dir / "secret.key", genuine / "files/planted");

  HttpServer server;
  // Status 500 keeps the user's own report on disk, so that its survival can be checked below.
  Child next(Probe("nothing", server.Url("/status/500")));
  EXPECT_EQ(next.ReadLine(), "crashed");
  EXPECT_EQ(next.ReadLine(), "status 500") << "only the user's own report is sent";
  EXPECT_TRUE(next.Wait().Succeeded());

  EXPECT_TRUE(fs::exists(genuine)) << "the planted folders push out no report of the user's";
  EXPECT_EQ(fs::status(dir / "dumps").permissions() & fs::perms::mask, fs::perms::owner_all);
  EXPECT_EQ(server.Files().Read("1/file/notes.txt"), "attached");
  EXPECT_FALSE(fs::exists(server.Files() / "1/file/planted"));
  // The genuine report was request 1, so a second or third request could only carry something
  // planted.
  for (const fs::path& request : {fs::path(server.Files().Path()) / "2", fs::path(server.Files().Path()) / "3"}) {
    EXPECT_FALSE(fs::exists(request)) << "sent a planted report";
  }
}

TEST_F(PlantedTest, ADumpFolderThatIsALinkOrAnotherUsersGetsNoReport) {
  const std::pair<std::string, std::function<void()>> kPlants[] = {
      {"a link",
       [&] {
         fs::create_directory(dir / "elsewhere"), fs::create_directory_symlink(dir / "elsewhere", dir / "dumps");
       }},
      {"another user's",
       [&] {
         ASSERT_EQ(AsUser(kAttacker,
                          [&] {
                            fs::create_directory(dir / "dumps");
                            // With this mode the probe could write there, so an empty folder shows
                            // that it refused and not that it was unable to.
                            fs::permissions(dir / "dumps", fs::perms::all);
                            return 0;
                          }),
                   0);
       }},
  };
  for (const auto& [plant, make] : kPlants) {
    make();
    const Outcome outcome = halvo::testkit::Run(Probe("null write"));
    EXPECT_EQ(outcome.signal, SIGSEGV) << plant;
    EXPECT_THAT(outcome.errors, HasSubstr("no report is written")) << plant;
    EXPECT_THAT(Entries(dir / "dumps"), IsEmpty()) << plant;
    if (fs::exists(dir / "elsewhere")) {
      EXPECT_THAT(Entries(dir / "elsewhere"), IsEmpty()) << plant;
    }
    // Removes the link itself and not what it points to, so the target is removed separately. Both
    // must be gone before the next round makes its own `dumps`.
    fs::remove_all(dir / "dumps");
    fs::remove_all(dir / "elsewhere");
  }
}

}  // namespace
