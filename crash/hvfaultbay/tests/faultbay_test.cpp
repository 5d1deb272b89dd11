/*
 * Checks the library through the reports it leaves on disk: a test crashes a child process or
 * posts a report, then reads files back from the newest folder under dumps. The fixture empties
 * dumps before each of its tests, but they share one temporary directory and the library's
 * process-wide settings, so what Start sets in the test process stays for later tests.
 */
#include "hvfaultbay/faultbay.h"

#include <gmock/gmock.h>

#include <chrono>
#include <csignal>
#include <future>
#include <set>
#include <thread>

#include "hvlogbase/target.h"
#include "platform/paths.h"
#include "testkit/http_server.h"

namespace halvo::faultbay {
namespace {

namespace fs = std::filesystem;
using namespace std::literals;
using testing::AllOf;
using testing::HasSubstr;

TEST(PathCollector, HoldsFivePathsAtAlignedOffsetsIn1024Bytes) {
  PathCollector few;
  for (const char* path : {"a", "four", "c", "d", "e"}) EXPECT_TRUE(few.AddPath(path));
  EXPECT_FALSE(few.AddPath("f"));
  // The NUL counts: "a" takes 2 bytes, rounded up to 4, and "four" takes 5, rounded up to 8.
  EXPECT_EQ(few.GetPath(1) - few.GetPath(0), 4);
  EXPECT_EQ(few.GetPath(2) - few.GetPath(1), 8);

  // The source is emptied and overwritten below, so the last check fails if the copy's entries
  // point into the source's buffer.
  const PathCollector copy = few;
  few = {};
  // 1024 characters need 1025 bytes with the NUL. 1023 fill the buffer exactly, and then not even
  // an empty text fits.
  EXPECT_FALSE(few.AddPath(std::string(1024, 'x').c_str()));
  EXPECT_TRUE(few.AddPath(std::string(1023, 'x').c_str()));
  EXPECT_FALSE(few.AddPath(""));
  EXPECT_STREQ(copy.GetPaths()[1], "four");
}

class FaultBayTest : public testing::Test {
 protected:
  FaultBayTest() {
    fs::current_path(dir.Path());
    fs::remove_all(dir / "dumps");
  }

  /// A file of the newest report.
  std::string Reported(const std::string& name) const {
    // Relies on report names that sort by age, so that the last one is the newest. The marker
    // last-run-crashed is no report and could sort last, so it is taken out. At least one report
    // must exist.
    std::set<fs::path> entries(fs::directory_iterator(dir / "dumps"), {});
    entries.erase(dir / "dumps/last-run-crashed");
    return testkit::ReadFile(*entries.rbegin() / name);
  }

  static void Start(const Config& config) { faultbay::Setup(&config); }

  /// One for the whole program: the library keeps the folder that was current on first use.
  static testkit::TempDir& SharedDir() {
    static testkit::TempDir shared;
    return shared;
  }

  testkit::TempDir& dir = SharedDir();
};

TEST_F(FaultBayTest, ACrashReportHasTheSettingsAndTheHandlersFiles) {
  // Static, so that the handler can use it without a capture.
  static const std::string log_path = platform::WindowsPath(dir.Write("log/client.log", "lines"));
  // Runs in the child process of EXPECT_EXIT, so the handler and the settings do not reach other
  // tests. The report does, because it is on disk.
  const auto crash = [] {
    Start(
        {.project = "q58", .appkey = "key", .handler = [](PathCollector* paths) { paths->AddPath(log_path.c_str()); }});
    SetGameVersion("2.1");
    // The null account and server name show up as empty values in the expected text.
    PostUserInfo("7", nullptr, "me", nullptr);
    Crash();
  };
  EXPECT_EXIT(crash(), testing::KilledBySignal(SIGSEGV), "");

  EXPECT_EQ(Reported("files/client.log"), "lines");
  EXPECT_THAT(Reported("report.txt"),
              HasSubstr("[parameters]\nengine_version: 0.0.0.0\nerror_type: WINDOWS_NATIVE_ERROR\nos_type: windesktop\n"
                        "project: q58\nres_version: 2.1\nserver_name: \nuid: 7\nurs: \nusername: me\n"));
}

// The second Crash strikes inside the handler, which therefore never returns. The file must have
// been taken when AddPath passed its path to CrashCollector.
TEST_F(FaultBayTest, AFileIsKeptOnceNamedThoughTheHandlerThenFaults) {
  static const std::string log_path = platform::WindowsPath(dir.Write("log/client.log", "lines"));
  const auto crash = [] {
    Start({.handler = [](PathCollector* paths) {
      paths->AddPath(log_path.c_str());
      Crash();
    }});
    Crash();
  };
  EXPECT_EXIT(crash(), testing::KilledBySignal(SIGSEGV), "");
  EXPECT_EQ(Reported("files/client.log"), "lines");
}

TEST_F(FaultBayTest, EachPostHasItsNameAndType) {
  PostScriptError("ui", "oops");
  // The text is stored with its NUL, and the sv literal keeps that NUL in the comparison. PostData
  // below stores just the 2 bytes given.
  EXPECT_EQ(Reported("files/ui.script"), "oops\0"sv);
  EXPECT_THAT(Reported("report.txt"), AllOf(HasSubstr("kind: script error"), HasSubstr("error_type: SCRIPT_ERROR")));

  PostOtherError("net", "timeout");
  EXPECT_EQ(Reported("files/net.other"), "timeout\0"sv);

  // A free type is reported as given and does not decide the kind: this one resembles a script
  // error, yet the kind is other error.
  PostData("save", "ab", 2, "script_error");
  EXPECT_EQ(Reported("files/save.data"), "ab");
  EXPECT_THAT(Reported("report.txt"), AllOf(HasSubstr("kind: other error"), HasSubstr("error_type: script_error")));

  dir.Write("a/one.txt", "1");
  dir.Write("two.txt", "2");
  // A backslash separates folders too: the copy of a\one.txt is named one.txt.
  const char* paths[] = {"a\\one.txt", "two.txt"};
  PostFiles(paths, 2, "OTHER");
  EXPECT_EQ(Reported("files/one.txt") + Reported("files/two.txt"), "12");
}

TEST_F(FaultBayTest, PostsFromTwoThreadsEachKeepTheirOwnType) {
  const auto post = [](void (*report)(const char*, const char*)) {
    for (int i = 0; i < 40; ++i) report("race", "x");
  };
  std::thread scripts(post, PostScriptError);
  post(PostOtherError);
  scripts.join();

  // Both threads post the same name and text, so the kind and the type are what tells their
  // reports apart. A type shared between threads could pair one call's kind with the other's type.
  for (const fs::directory_entry& entry : fs::directory_iterator(dir / "dumps")) {
    if (!entry.is_directory()) continue;
    const std::string report = testkit::ReadFile(entry.path() / "report.txt");
    const bool script = report.find("kind: script error") != std::string::npos;
    EXPECT_THAT(report, HasSubstr(script ? "error_type: SCRIPT_ERROR\n" : "error_type: OTHER\n")) << entry.path();
  }
}

TEST_F(FaultBayTest, TheTargetIsAUrlOrAHost) {
  const std::pair<const char*, const char*> kCases[] = {{"http://a.test/in", "http://a.test/in"},
                                                        {nullptr, "http://a.test/in"},
                                                        {"", "http://a.test/in"},
                                                        {"b.test", "https://b.test/upload"}};
  for (const auto& [target, url] : kCases) {
    Start({.url_or_host = target});
    EXPECT_STREQ(GetUploadURL(), url);
  }
}

TEST_F(FaultBayTest, AFailedUploadIsLoggedWithoutTheKey) {
  struct : log::Listener {
    void OnError(unsigned, const char* text) override {
      // A second set_value would throw, so only the first error is kept.
      if (!is_set.exchange(true)) error.set_value(text);
    }
    void OnWarning(unsigned, const char*) override {}
    void OnReceive(log::MsgSource, unsigned, const char*) override {}
    std::atomic<bool> is_set = false;
    std::promise<std::string> error;
  } listener;
  log::SetListener(&listener);

  const testkit::HttpServer server;
  Start({.appkey = "secret", .url_or_host = server.Url("/status/503").c_str(), .auto_upload = true});
  CaptureBacktrace();
  std::future<std::string> error = listener.error.get_future();
  // The time limit makes a missing error fail the test instead of hanging it.
  const bool logged = error.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  Start({});  // No more uploads, for the tests after this one.
  // Comes before ASSERT_TRUE, which returns on failure and would leave a pointer to this local
  // object registered.
  log::SetListener(nullptr);
  ASSERT_TRUE(logged) << "no error was logged";
  // MatchesRegex has to match the whole text, which leaves no room for the key "secret".
  EXPECT_THAT(error.get(), testing::MatchesRegex("Faultbay post callback [-0-9]+.posted, 503"));
}

}  // namespace
}  // namespace halvo::faultbay
