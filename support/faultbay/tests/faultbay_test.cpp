#include "faultbay/faultbay.h"

#include <gmock/gmock.h>

#include <csignal>
#include <set>

#include "testkit/http_server.h"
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

class FaultBayTest : public testing::Test {
 protected:
  FaultBayTest() { dir.Write("notes.txt", "attached"); }

  Command Probe(const std::string& action, const std::string& url = "") const {
    return {.arguments = {BuiltFile("crash_probe"), action, url}, .directory = dir.Path()};
  }

  static std::set<fs::path> Entries(const fs::path& folder) { return {fs::directory_iterator(folder), {}}; }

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

struct CrashCase {
  std::string action;
  int signal;
  std::string expected_text;
};

class CrashTest : public FaultBayTest, public testing::WithParamInterface<CrashCase> {};

TEST_P(CrashTest, LeavesOneReportAndTheNextRunKnows) {
#if defined(__SANITIZE_THREAD__)
  if (GetParam().action.ends_with("in callback")) GTEST_SKIP() << "this sanitizer blocks signals inside a handler";
#elif defined(__SANITIZE_ADDRESS__)
  if (GetParam().action == "overflow in callback") GTEST_SKIP() << "this sanitizer trips over abandoned frames";
#endif
  const Outcome outcome = halvo::testkit::Run(Probe(GetParam().action));
  EXPECT_EQ(outcome.output, "clean\n");
  EXPECT_EQ(outcome.signal, GetParam().signal) << outcome.errors;

  ASSERT_THAT(Reports(), SizeIs(1));
  const fs::path report = Reports().front();
  EXPECT_EQ(report.extension(), ".crash");
  EXPECT_THAT(ReadFile(report / "report.txt"),
              AllOf(HasSubstr("\nproject: probe\n"), HasSubstr("\n[stack]\n#00 "),
                    testing::ContainsRegex(GetParam().expected_text), Not(HasSubstr("the-secret-key"))));
  EXPECT_EQ(ReadFile(report / "files/notes.txt"), "attached");
  EXPECT_EQ(fs::exists(report / "files/stack.bin"), GetParam().action == "full dump");
  if (GetParam().action == "crash beside a counter") {
    EXPECT_EQ(ReadFile(report / "files/stood.txt"), "still") << "the other thread ran on";
  }

  EXPECT_EQ(OutputOf(Probe("nothing")), "crashed\n");
  EXPECT_EQ(OutputOf(Probe("nothing")), "clean\n");
}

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
};

INSTANTIATE_TEST_SUITE_P(, CrashTest, testing::ValuesIn(kCrashes), [](const auto& test) {
  std::string name = test.param.action;
  std::replace(name.begin(), name.end(), ' ', '_');
  return name;
});

TEST_F(FaultBayTest, ARunWithoutReportsMakesNoFolder) {
  EXPECT_EQ(OutputOf(Probe("nothing")), "clean\n");
  EXPECT_FALSE(fs::exists(dir / "dumps"));
}

TEST_F(FaultBayTest, ACrashIsKeptUntilALaterRunGetsStatus200) {
  HttpServer server;
  halvo::testkit::Run(Probe("null write"));
  const std::string text = ReadFile(Reports().at(0) / "report.txt");

  const std::pair<std::string, std::string> kAttempts[] = {
      {"http://127.0.0.1:1/", "status 0"},
      {server.Url("/status/500"), "status 500"},
      {server.Url("/status/200"), "status 200"},
  };
  for (const auto& [url, status] : kAttempts) {
    EXPECT_THAT(Reports(), SizeIs(1));
    Child probe(Probe("nothing", url));
    probe.ReadLine();
    EXPECT_EQ(probe.ReadLine(), status);
    EXPECT_TRUE(probe.Wait().Succeeded());
  }
  EXPECT_THAT(Reports(), IsEmpty());
  EXPECT_EQ(server.Files().Read("2/report/report.txt"), text);
  EXPECT_EQ(server.Files().Read("2/file/notes.txt"), "attached");
  EXPECT_EQ(server.Files().Read("2/appkey"), "the-secret-key");
}

TEST_F(FaultBayTest, AServerThatNeverAnswersHoldsUpNeitherPostNorStartNorExit) {
  HttpServer server;
  for (const char* action : {"post", "nothing"}) {
    Child probe(Probe(action, server.Url("/silent")));
    EXPECT_EQ(probe.ReadLine(), "clean");
    EXPECT_EQ(server.NextRequest(), "POST /silent");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(probe.Wait().Succeeded());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s) << "a transfer gives up by itself after a minute";
  }
  EXPECT_EQ(server.Files().Read("2/file/net.other"), "a\0b"sv);
  EXPECT_THAT(Reports(), SizeIs(1));
}

TEST_F(FaultBayTest, ACrashDuringAnUploadKeepsBothReports) {
  HttpServer server;
  halvo::testkit::Run(Probe("null write"));
  Child probe(Probe("crash on input", server.Url("/silent")));
  EXPECT_EQ(probe.ReadLine(), "crashed");
  EXPECT_EQ(server.NextRequest(), "POST /silent");
  probe.Write("\n");
  EXPECT_EQ(probe.Wait().signal, SIGSEGV);

  ASSERT_THAT(Reports(), SizeIs(2));
  for (const fs::path& report : Reports()) EXPECT_EQ(report.extension(), ".crash");
  Child next(Probe("nothing", server.Url("/status/200")));
  EXPECT_EQ(next.ReadLine(), "crashed");
  EXPECT_EQ(next.ReadLine(), "status 200");
  EXPECT_EQ(next.ReadLine(), "status 200");
  EXPECT_TRUE(next.Wait().Succeeded());
  EXPECT_THAT(Reports(), IsEmpty());
}

TEST_F(FaultBayTest, OutsideTextsCannotBreakOutOfAReport) {
  setParam("uid", "7\nkind: forged");
  setParam("path", "Z:\\new");
  setParam("two lines", "Z:\new");
  setParam("a: b\r", "c\x01");
  setParam("[stack]", "");
  EXPECT_TRUE(safelyBindCondition("scene", "login"));
  EXPECT_FALSE(safelyBindCondition("scene", "login"));
  EXPECT_TRUE(safelyBindCondition("scene", "shop"));
  EXPECT_TRUE(safelyUnbindCondition("scene", "login"));
  EXPECT_FALSE(safelyUnbindCondition("scene", "login"));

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

TEST_F(FaultBayTest, OnlyTheNewestErrorsAreKeptAndTheyPushOutNoCrash) {
  halvo::testkit::Run(Probe("abort"));
  for (int i = 1; i <= 30; ++i) postScriptError("", 0, std::to_string(i).c_str());

  std::vector<fs::path> reports = Reports();
  EXPECT_EQ(std::erase_if(reports, [](const fs::path& report) { return report.extension() == ".crash"; }), 1u);
  ASSERT_THAT(reports, SizeIs(20));
  EXPECT_TRUE(fs::exists(reports.front() / "files/11"));
}

}  // namespace
