/*
 * Drives the log through its public calls and checks what arrives in the file, the socket, the
 * cache and the standard streams. Targets belong to the process, so the fixture turns them all off
 * after each test, and checks that need a process without a log file run in a fresh one.
 */
#include "hvlog/hvlog.h"

#include <gmock/gmock.h>

#include <csignal>
#include <future>
#include <sstream>
#include <thread>

#include "hvlogbase/trace.h"
#include "platform/descriptor.h"
#include "platform/paths.h"
#include "testkit/files.h"
#include "testkit/port.h"
#include "testkit/process_state.h"

namespace halvo::log {
namespace {

using platform::Descriptor;
using testing::EndsWith;
using testing::MatchesRegex;
using testkit::Port;
using testkit::ReceiveAll;

class HvlogTest : public testing::Test {
 protected:
  HvlogTest() { Initialize(); }
  ~HvlogTest() override { DisableAllTargets(); }

  void StartFile() {
    // Neither folder exists yet, so this also shows that nested ones are created.
    ASSERT_TRUE(SetFileDirectory(platform::WindowsPath(dir / "new/log").c_str()));
    EnableTarget(LogTarget_File, true);
  }

  void StartSocket() {
    SetSocketPort(port.Number());
    EnableTarget(LogTarget_Socket, true);
  }

  static std::string File() { return testkit::ReadFile(platform::HostPath(GetFilePath())); }

  testkit::TempDir dir;
  Port port;
};

TEST_F(HvlogTest, LinesFromEightThreadsArriveWholeAndInOrder) {
  constexpr int kThreads = 8, kLines = 500;
  StartFile();
  StartSocket();
  // Connects before the first line is logged, so that it misses none.
  const Descriptor reader = port.Connect();
  // Reads while the threads write, because turning the socket off drops whatever it cannot take at
  // once.
  auto received = std::async(std::launch::async, [&] { return ReceiveAll(reader); });

  const auto text_of = [](int thread, int line) {
    return std::to_string(line) + std::string(line % 100 == 0 ? 5000 : 20, 'a' + thread);
  };
  {
    // The threads are joined at the end of this block, before the socket is turned off.
    std::vector<std::jthread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
      threads.emplace_back([=] {
        for (int line = 0; line < kLines; ++line) Log(0, 0, "%d %s", thread, text_of(thread, line).c_str());
      });
    }
  }
  EnableTarget(LogTarget_Socket, false);

  for (const std::string& log : {File(), received.get()}) {
    std::istringstream lines(log);
    std::vector<int> counts(kThreads);
    int thread = 0;
    for (std::string time, text; lines >> time >> thread >> text;) {
      // The count is the line number expected next from that thread; the order between threads is
      // left open.
      ASSERT_EQ(text, text_of(thread, counts.at(thread)++));
    }
    EXPECT_THAT(counts, testing::Each(kLines));
  }
}

TEST_F(HvlogTest, TheLastLineSurvivesAKillAndStaticDestructorsCanLog) {
  StartFile();
  // SIGKILL gives no chance to flush, so the line must have been written by the time the call
  // returned.
  EXPECT_EXIT((CLog(0, 0, "last words"), std::raise(SIGKILL)), testing::KilledBySignal(SIGKILL), "");
  EXPECT_THAT(File(), EndsWith("]   last words\r\n"));

  const auto log_at_exit = [] {
    const CTrace outer(0, "running");
    std::atexit([] {
      const CTrace inner(0, "ending");
      CLogError(0, "late");
    });
  };
  EXPECT_EXIT((log_at_exit(), std::exit(0)), testing::ExitedWithCode(0), "");
  // The outer trace ended when the lambda returned, so only the inner one is listed.
  EXPECT_THAT(File(), EndsWith("late\r\n[TRACEBACK] [] ending\r\n\r\n"));
}

TEST_F(HvlogTest, TheCacheKeepsTheEarliestLinesForTheFile) {
  testkit::InAFreshProcess([] {  // Only a process that never had a log file has nowhere to copy to.
    EnableTarget(LogTarget_Cache, true);
    CLog(0, 0, "first");
    EXPECT_FALSE(CopyCacheToFile());
  });
  EnableTarget(LogTarget_Cache, true);
  CLog(0, 0, "first");
  // About a million bytes, far more than the 256 KiB allowed below, so the last line no longer
  // fits.
  for (int i = 0; i < 1000; ++i) CLog(0, 0, std::string(1000, 'x').c_str());
  CLog(0, 0, "late");

  StartFile();
  EXPECT_TRUE(CopyCacheToFile());
  const std::string file = File();
  // Cutting at the line feed leaves the carriage return in place.
  EXPECT_THAT(file.substr(0, file.find('\n')), EndsWith(" first\r"));
  EXPECT_THAT(file, EndsWith("x\r\n"));
  EXPECT_LE(file.size(), 256u << 10);
}

TEST_F(HvlogTest, AnUnusableFolderOrPortLeavesItsTargetOff) {
  // A regular file stands where the folder should be.
  const std::string unusable = dir.Write("file", "");
  testkit::InAFreshProcess([&] {  // The log file is the process's: only a process that had none shows the target off.
    EXPECT_FALSE(SetFileDirectory(unusable.c_str()));
    EnableTarget(LogTarget_File, true);
    CLog(0, 0, "nowhere");
    EXPECT_FALSE(IsTargetEnabled(LogTarget_File));
    EXPECT_STREQ(GetFilePath(), "");
  });

  StartFile();
  const std::string earlier = GetFilePath();
  EXPECT_FALSE(SetFileDirectory(unusable.c_str()));
  EXPECT_EQ(GetFilePath(), earlier) << "the earlier file stays";
  port.Occupy();
  StartSocket();
  CLog(0, 0, "nowhere");
  EXPECT_FALSE(IsTargetEnabled(LogTarget_Socket));
}

TEST_F(HvlogTest, ReadersThatStallOrLeaveDoNotHoldUpTheLog) {
  StartSocket();
  EXPECT_FALSE(port.Connect("127.0.0.2")) << "only 127.0.0.1 is served";
  const Descriptor stalled = port.Connect();
  // This connection closes at once and plays the reader that leaves.
  ASSERT_TRUE(port.Connect());
  const std::string line(1 << 16, 'x');
  // These 65,536,000 bytes far exceed the backlog a stalled reader may have, yet the loop must
  // finish.
  for (int i = 0; i < 1000; ++i) CLog(0, 0, line.c_str());

  const Descriptor newcomer = port.Connect();
  CLog(0, 0, "hello");
  EnableTarget(LogTarget_Socket, false);
  // No "x" may come first: a newcomer gets no earlier lines.
  EXPECT_THAT(ReceiveAll(newcomer), MatchesRegex("[^x]* hello\r\n"));
}

TEST_F(HvlogTest, TheDebuggerAndTheWindowAreTheStandardStreams) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EnableTarget(LogTarget_Window, true);
  CLogRaw(0, 0, "window;");
  // Turned on second, so that "window;" must be missing from the standard error.
  EnableTarget(LogTarget_DebugString, true);
  CLogRaw(0, 0, "both");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "both");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "window;both");
}

}  // namespace
}  // namespace halvo::log
