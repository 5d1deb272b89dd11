#include "hvlogbase/log.h"

#include <gmock/gmock.h>

#include <thread>

#include "hvlogbase/target.h"
#include "hvlogbase/trace.h"
#include "platform/process.h"

namespace halvo::log {
namespace {

using testing::ElementsAre;
using testing::EndsWith;
using testing::IsEmpty;
using testing::MatchesRegex;

const std::string kTime = R"(\[[0-2][0-9]:[0-5][0-9]:[0-6][0-9]\.[0-9]{3}\])";

/// Notes every call as "kind|level|header|text", and what the listener hears as "event|channel|text".
class LogTest : public testing::Test, protected LogTarget, protected Listener {
 protected:
  LogTest() {
    SetLogTarget(LogTarget_File, this);
    SetListener(this);
    EnableTarget(LogTarget_File, true);
  }

  ~LogTest() override {
    SetLogTarget(LogTarget_File, nullptr);
    SetListener(nullptr);
    SetLevel(0);
    EnableThreadId(false);
    ResetChannel();
  }

  void Write(unsigned kind, int level, const char* header, const char* text) override {
    written.push_back(std::to_string(kind) + '|' + std::to_string(level) + '|' + header + '|' + text);
  }
  void WriteRaw(unsigned kind, int level, const char* text) override { Write(kind, level, "raw", text); }
  bool OnEnable(bool) override { return ++times_asked, accepts_changes; }

  void OnError(unsigned channel, const char* text) override { Hear("error", channel, text); }
  void OnWarning(unsigned channel, const char* text) override { Hear("warning", channel, text); }
  void OnReceive(MsgSource source, unsigned channel, const char* text) override {
    Hear("from " + std::to_string(source), channel, text);
  }
  void Hear(const std::string& event, unsigned channel, const char* text) {
    heard.push_back(event + '|' + std::to_string(channel) + '|' + text);
  }

  std::vector<std::string> written, heard;
  int times_asked = 0;
  bool accepts_changes = true;
};

TEST_F(LogTest, HeaderShowsTimeThreadAndChannel) {
  const unsigned channel = RegisterChannel("launcher");
  std::string id;
  std::thread([&] {
    CLog(0, 0, "100%");
    SetThreadType(ThreadType_Main);
    Log(channel, 3, "%s %d", "answer", 42);
    EnableThreadId(true);
    Receive(channel, "%s", "ping");
    id = std::to_string(GetCurrentThreadId());
  }).join();

  EXPECT_THAT(written, ElementsAre(MatchesRegex(R"(0\|0\|)" + kTime + R"(  \|100%)"),
                                   MatchesRegex(R"(0\|3\|)" + kTime + R"( M \[launcher\]\|answer 42)"),
                                   EndsWith("] M " + id + " [launcher] (Receive)|ping")));
  EXPECT_EQ(GetThreadType(), ThreadType_None);
}

TEST_F(LogTest, LevelAndChannelDecideWhatIsWritten) {
  const unsigned muted = RegisterChannel("muted");
  EnableChannel(muted, false);
  SetLevel(5);

  Log(0, 4, "below the level");
  LogRaw(0, 4, "below the level");
  CLog(muted, 9, "disabled");
  CLog(muted + 1, 9, "unregistered");
  LogError(muted, "disabled");
  CReceive(static_cast<MsgSource>(7), muted, "only heard");
  EXPECT_THAT(written, IsEmpty());

  LogRaw(0, 5, "at the level");
  CReceive(0, "any level");
  EXPECT_THAT(written, ElementsAre("0|5|raw|at the level", EndsWith("(Receive)|any level")));
  EXPECT_THAT(heard, ElementsAre("from 7|1|only heard", "from 2|0|any level"));
}

TEST_F(LogTest, AlertsAreFramedAndListTheOpenScopesInnermostFirst) {
  const unsigned channel = RegisterChannel("io");
  const std::string stars(77, '*');
  {
    const CTrace outer(0, "starting");
    const Trace inner(channel, "opening %s", "a.hpk");
    LogWarning(channel, "%d left", 2);
  }
  CLogError(0, "gone");

  EXPECT_THAT(written,
              ElementsAre("1|2147483647|raw|\r\nWARNING " + stars + "\r\n", EndsWith(" [io]|2 left"),
                          "1|2147483647|[TRACEBACK] [io]|opening a.hpk", "1|2147483647|[TRACEBACK] []|starting",
                          "1|2147483647|raw|\r\n", "2|2147483647|raw|\r\nERROR " + stars + "\r\n", EndsWith("|gone"),
                          "2|2147483647|raw|\r\n"));
  EXPECT_THAT(heard, ElementsAre("warning|1|2 left", "error|0|gone"));
}

TEST_F(LogTest, TextsOfAnyLengthArriveWhole) {
  for (const std::size_t length : {511, 512, 513, 70000}) {
    const std::string text(length - 2, 'x');
    LogRaw(0, 0, "%s%d", text.c_str(), 42);
    EXPECT_EQ(written.back(), "0|0|raw|" + text + "42");
  }
}

TEST_F(LogTest, ChannelsAreLimitedInNumberAndInNameBytes) {
  for (unsigned expected = 1; expected <= 256; ++expected) ASSERT_EQ(RegisterChannel("same"), expected);
  EXPECT_EQ(FindChannel("same"), 1u);
  EXPECT_EQ(FindChannel("Same"), 0u);
  EXPECT_EQ(RegisterChannel("late"), 0u);
  EXPECT_EQ(heard.back(), "error|0|Failed to register log channel late, maximum channel count 256 reached!");

  ResetChannel();
  EXPECT_EQ(GetChannelName(1), nullptr);
  EXPECT_EQ(RegisterChannel(std::string(4095, 'n').c_str()), 0u);
  EXPECT_THAT(heard.back(), EndsWith(", channel name buffer oversize!"));

  const std::string longest(4094, 'n');
  ASSERT_EQ(RegisterChannel(longest.c_str()), 1u);
  EnableThreadId(true);
  CReceive(1, "fits");
  EXPECT_THAT(written.back(), EndsWith(longest + "] (Receive)|fits"));
}

TEST_F(LogTest, ATargetIsAskedOnlyAboutChangesAndMayRefuse) {
  EnableTarget(LogTarget_File, true);
  EXPECT_EQ(times_asked, 1);

  accepts_changes = false;
  DisableAllTargets();
  EXPECT_TRUE(IsTargetEnabled(LogTarget_File));

  accepts_changes = true;
  DisableAllTargets();
  CLog(0, 0, "nowhere");
  EXPECT_THAT(written, IsEmpty());
  EXPECT_FALSE(IsTargetEnabled(static_cast<LogTargetType>(8)));
}

}  // namespace
}  // namespace halvo::log
