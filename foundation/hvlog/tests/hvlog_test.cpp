/*
 * Runs the log through its file, socket, cache, window and debugger targets and compares what
 * arrives with what was logged. The fixture initializes the log, lends a folder and a port, and
 * asks all targets to go off at the end. The log's state belongs to the process, so checks that
 * need one without a past run inside InAFreshProcess. Tests that need a second user or a network
 * of their own ask WhyNoIsolation first and skip if it gives a reason. Socket readers connect
 * before the lines meant for them are logged, and the target goes off before their text is
 * collected.
 */
#include "hvlog/hvlog.h"

#include <gmock/gmock.h>

#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <ctime>
#include <filesystem>
#include <future>
#include <sstream>
#include <thread>

#include "hvlogbase/trace.h"
#include "platform/descriptor.h"
#include "platform/paths.h"
#include "testkit/files.h"
#include "testkit/isolation.h"
#include "testkit/port.h"
#include "testkit/process_state.h"

namespace halvo::log {
namespace {

using platform::Descriptor;
using testing::EndsWith;
using testing::MatchesRegex;
using testkit::Port;
using testkit::ReceiveAll;

/// Through an IPv6 socket, to IPv4's loopback mapped.
Descriptor ConnectOverIpv6(unsigned port) {
  Descriptor client(socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in6 address = {};
  address.sin6_family = AF_INET6;
  address.sin6_port = htons(port);
  // Bytes 10 and 11 mark a mapped address and the last four hold the IPv4 one. With the zeros from
  // the initializer this gives ::ffff:127.0.0.1.
  address.sin6_addr.s6_addr[10] = address.sin6_addr.s6_addr[11] = 0xff;
  address.sin6_addr.s6_addr[12] = 127;
  address.sin6_addr.s6_addr[15] = 1;
  const bool connected = connect(client.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  return connected ? std::move(client) : Descriptor();
}

class HvlogTest : public testing::Test {
 protected:
  HvlogTest() { Initialize(); }
  // Runs before `port` and `dir` are destroyed, so the targets let go of them first.
  ~HvlogTest() override { DisableAllTargets(); }

  void StartFile() {
    // A failed ASSERT leaves just this helper; the test that called it goes on.
    ASSERT_TRUE(SetFileDirectory(platform::WindowsPath(dir / "new/log").c_str()));
    EnableTarget(LogTarget_File, true);
  }

  void StartSocket() {
    // The port goes first, so that the number is known when the target is switched on.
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
  const Descriptor reader = port.Connect();
  // Reads while the threads log, so that the socket is drained all the time.
  auto received = std::async(std::launch::async, [&] { return ReceiveAll(reader); });

  const auto text_of = [](int thread, int line) {
    return std::to_string(line) + std::string(line % 100 == 0 ? 5000 : 20, 'a' + thread);
  };
  {
    // The jthreads join at the end of this block, so every line has been logged before the target
    // goes off.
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
    // Channel 0 and a thread without a type add no word to the header, which leaves three words a
    // line: time, thread number and text.
    for (std::string time, text; lines >> time >> thread >> text;) {
      // The count of a thread's lines so far is the number its next line must have. A lost,
      // doubled, torn or swapped line therefore fails here, while lines of different threads may
      // mix freely.
      ASSERT_EQ(text, text_of(thread, counts.at(thread)++));
    }
    // Finds lines missing at the end, which the comparison above cannot notice.
    EXPECT_THAT(counts, testing::Each(kLines));
  }
}

TEST_F(HvlogTest, TheLastLineSurvivesAKillAndStaticDestructorsCanLog) {
  StartFile();
  // SIGKILL leaves the child no chance to flush or clean up, so the line must have left the
  // process by the time CLog returns.
  EXPECT_EXIT((CLog(0, 0, "last words"), std::raise(SIGKILL)), testing::KilledBySignal(SIGKILL), "");
  // Of the three blanks, one ends the time, one stands for the missing thread type and one
  // separates header and text.
  EXPECT_THAT(File(), EndsWith("]   last words\r\n"));

  const auto log_at_exit = [] {
    // Closed again before the exit begins, so "running" must not turn up in the traceback of the
    // handler's error.
    const CTrace outer(0, "running");
    std::atexit([] {
      const CTrace inner(0, "ending");
      CLogError(0, "late");
    });
  };
  EXPECT_EXIT((log_at_exit(), std::exit(0)), testing::ExitedWithCode(0), "");
  // The empty brackets are channel 0, which has no name. The last line break is the one that
  // closes every alert.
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
  // About 1 MB, four times what the file may hold in the end, so the cache must turn lines away.
  for (int i = 0; i < 1000; ++i) CLog(0, 0, std::string(1000, 'x').c_str());
  CLog(0, 0, "late");

  // The file target starts after the last line was logged, so the lines in the file can only come
  // from the copy.
  StartFile();
  EXPECT_TRUE(CopyCacheToFile());
  const std::string file = File();
  // The search stops at the '\n', so the '\r' before it is still part of the first line.
  EXPECT_THAT(file.substr(0, file.find('\n')), EndsWith(" first\r"));
  EXPECT_THAT(file, EndsWith("x\r\n"));
  // 262144 bytes. A line of x takes 1019 with its header and line break, so at most 257 of the
  // 1000 fit.
  EXPECT_LE(file.size(), 256u << 10);
}

TEST_F(HvlogTest, AnUnusableFolderOrPortLeavesItsTargetOff) {
  // A plain file in the place of a folder, which gives the "Not a directory" in the message below.
  const std::string unusable = dir.Write("file", "");
  testkit::InAFreshProcess([&] {  // The log file is the process's: only a process that had none shows the target off.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SetFileDirectory(unusable.c_str()));
    // The second failure must add nothing to the captured message.
    EXPECT_FALSE(SetFileDirectory(unusable.c_str()));
    EnableTarget(LogTarget_File, true);
    CLog(0, 0, "nowhere");
    EXPECT_FALSE(IsTargetEnabled(LogTarget_File));
    EXPECT_STREQ(GetFilePath(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "No log file: cannot make one in " + unusable + " (Not a directory). The log is not written anywhere.\n")
        << "once, with the place and the reason";
  });

  StartFile();
  // Copied into a string, so that the comparison does not depend on what the returned pointer
  // shows later.
  const std::string earlier = GetFilePath();
  EXPECT_FALSE(SetFileDirectory(unusable.c_str()));
  EXPECT_EQ(GetFilePath(), earlier) << "the earlier file stays";
  // Must come before StartSocket, so that the target finds the port taken.
  port.Occupy();
  StartSocket();
  CLog(0, 0, "nowhere");
  EXPECT_FALSE(IsTargetEnabled(LogTarget_Socket));
}

TEST_F(HvlogTest, TheLogIsANewFileOfTheUsersAloneWhateverWasPlantedAtItsName) {
  namespace fs = std::filesystem;
  if (const auto why = testkit::WhyNoIsolation()) GTEST_SKIP() << *why;
  const std::string victims = dir.Write("victims", "the victim's own\n");
  // Another user's 0666 file, and a link to a file of ours, at every name that this process's log may have while the
  // test runs, in a folder that anybody may write into.
  const struct {
    const char* kind;
    std::function<void(const std::string& name)> plant;
  } kCases[] = {
      {"file", [](const std::string& name) { testkit::WriteFile(name, ""), chmod(name.c_str(), 0666); }},
      {"link", [&](const std::string& name) { fs::create_symlink(victims, name); }},
  };
  // Lets the other user pass through the test's folder to the shared one inside it.
  fs::permissions(dir.Path(), fs::perms::others_exec, fs::perm_options::add);
  StartFile();  // So that the new file's first line can say why it has the name it has.
  for (const auto& row : kCases) {
    const std::string kind = row.kind;
    const std::string shared = dir / kind;
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms::all);
    std::vector<std::string> planted;
    // The log's name holds the second of its creation, which is not known yet, so the names of
    // five seconds in a row are taken.
    for (std::time_t second = std::time(nullptr), end = second + 5; second < end; ++second) {
      char name[64];
      std::strftime(name, sizeof name, "%Y-%m-%d_%H-%M-%S_", std::localtime(&second));
      // The process id is part of the name as well. It is read here, in the process whose log is
      // meant.
      planted.push_back(shared + '/' + name + std::to_string(getpid()) + ".log");
    }
    ASSERT_EQ(testkit::AsUser(testkit::kAttacker,
                              [&] {
                                for (const std::string& name : planted) row.plant(name);
                                return 0;
                              }),
              0);

    ASSERT_TRUE(SetFileDirectory(platform::WindowsPath(shared).c_str())) << kind;
    CLog(0, 0, "token=abc123");
    const std::string log = platform::HostPath(GetFilePath());
    struct stat status;
    // lstat does not follow links, so a link left at the log's name would show as one and fail the
    // check for a regular file.
    ASSERT_EQ(lstat(log.c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode) && status.st_uid == geteuid() && (status.st_mode & 0777) == 0600) << kind;
    EXPECT_THAT(File(), testing::HasSubstr("token=abc123"));
    EXPECT_THAT(File(), testing::HasSubstr("was there already (a " + kind + " of user 61001)"));
    // Nothing may have been written into the planted files or through the links.
    for (const std::string& name : planted)
      EXPECT_EQ(testkit::ReadFile(name), kind == "file" ? "" : "the victim's own\n");
  }
}

TEST_F(HvlogTest, ReadersThatStallOrLeaveDoNotHoldUpTheLog) {
  StartSocket();
  EXPECT_FALSE(port.Connect("127.0.0.2")) << "only 127.0.0.1 is served";
  const Descriptor stalled = port.Connect();
  // The temporary descriptor is gone at the end of the statement: this is the reader that leaves.
  ASSERT_TRUE(port.Connect());
  // 64 KiB a line and 1000 lines make about 64 MB, far more than a connection buffers for a reader
  // that never reads.
  const std::string line(1 << 16, 'x');
  for (int i = 0; i < 1000; ++i) CLog(0, 0, line.c_str());

  const Descriptor newcomer = port.Connect();
  CLog(0, 0, "hello");
  EnableTarget(LogTarget_Socket, false);
  // No x may come before "hello": a newcomer gets neither old lines nor what is still waiting for
  // the stalled reader.
  EXPECT_THAT(ReceiveAll(newcomer), MatchesRegex("[^x]* hello\r\n"));
}

TEST_F(HvlogTest, OnlyReadersOfTheUserWhoRunsTheProcessAreServed) {
  if (const auto why = testkit::WhyNoIsolation()) GTEST_SKIP() << *why;
  testkit::InAFreshProcess([&] {
    testkit::EnterOwnNetwork();
    StartFile();
    StartSocket();
    // One reader over each address family, so that both kinds of client socket are told from their
    // user.
    const auto connect_both = [&] { return std::make_pair(port.Connect(), ConnectOverIpv6(port.Number())); };
    const auto own = connect_both();
    ASSERT_TRUE(own.first && own.second);
    // Another user's readers read until they are closed or see a line; the log goes on meanwhile.
    auto other = std::async(std::launch::async, [&] {
      return testkit::AsUser(testkit::kAttacker, [&] {
        const auto readers = connect_both();
        if (!readers.first || !readers.second) return 3;
        const timeval patience = {.tv_sec = 20, .tv_usec = 0};
        for (const Descriptor* reader : {&readers.first, &readers.second}) {
          // Without a time limit, a reader that is neither served nor closed would block the test
          // for good.
          setsockopt(reader->Get(), SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
          char received;
          const ssize_t count = recv(reader->Get(), &received, 1, 0);
          if (count > 0) return 1;
          // A reset counts as closed, like a count of 0. Any other error, such as the time limit
          // running out, gives 2.
          if (count < 0 && errno != ECONNRESET) return 2;
        }
        return 0;
      });
    });
    // Longer than the 40 seconds that the two readers can wait one after the other.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (other.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready &&
           std::chrono::steady_clock::now() < give_up) {
      CLog(0, 0, "token=abc123");
    }
    EXPECT_EQ(other.get(), 0) << "1: the other user read the log; 2: nobody closed the other user's reader";
    EnableTarget(LogTarget_Socket, false);
    // The refusals must not have cost the process's own user its readers.
    for (const Descriptor* reader : {&own.first, &own.second})
      EXPECT_THAT(ReceiveAll(*reader), testing::HasSubstr("token=abc123"));
    EXPECT_THAT(File(), testing::HasSubstr(
                            "A reader of the log of user 61001 was refused: the log is served to user 0 alone."));
  });
}

TEST_F(HvlogTest, AFloodOfConnectionsAmongManySocketsDoesNotHoldUpALine) {
  if (const auto why = testkit::WhyNoIsolation()) GTEST_SKIP() << *why;
  // Long enough to see a line that reads the kernel's whole lists of sockets for each newcomer, which takes about
  // 30 ms at this size, and far above what a question about one connection takes.
  constexpr auto kSlowestLine = std::chrono::milliseconds(50);
  constexpr int kIdleConnections = 6'000, kFlood = 50, kFloodPerLine = 4;
  testkit::InAFreshProcess([&] {
    testkit::EnterOwnNetwork();
    rlimit files = {};
    getrlimit(RLIMIT_NOFILE, &files);
    // Both ends of each idle connection stay open in this process, which takes about 12,000
    // descriptors.
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    const Port idle;
    const Descriptor listener = platform::ListenOnLoopback(idle.Number());
    ASSERT_TRUE(listener);
    std::vector<Descriptor> sockets;
    for (int i = 0; i < kIdleConnections; ++i) {
      sockets.push_back(idle.Connect());
      if (!sockets.back()) GTEST_SKIP() << "no more than " << i << " connections";
      while (platform::IsReadable(listener)) sockets.emplace_back(accept4(listener.Get(), nullptr, nullptr, 0));
    }

    StartSocket();
    // The slowest line counts, since an average would hide a single long wait.
    auto slowest = std::chrono::steady_clock::duration::zero();
    for (int i = 0; i < kFlood; ++i) {
      // Whoever made these has gone already, so none can be told from its user. As many as a line takes, so that
      // the few that the listener keeps waiting never fill up.
      for (int j = 0; j < kFloodPerLine; ++j) port.Connect();
      const auto start = std::chrono::steady_clock::now();
      CLog(0, 0, "a line");
      slowest = std::max(slowest, std::chrono::steady_clock::now() - start);
    }
    // The cast drops fractions, so 49.9 ms still passes as 49 and 50.0 ms fails.
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(slowest).count(), kSlowestLine.count());
    EnableTarget(LogTarget_Socket, false);
  });
}

TEST_F(HvlogTest, TheDebuggerAndTheWindowAreTheStandardStreams) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EnableTarget(LogTarget_Window, true);
  // Raw texts get no header or line break, so the streams can be compared exactly.
  CLogRaw(0, 0, "window;");
  // The window target stays on, so the next text must reach both streams.
  EnableTarget(LogTarget_DebugString, true);
  CLogRaw(0, 0, "both");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "both");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "window;both");
}

}  // namespace
}  // namespace halvo::log
