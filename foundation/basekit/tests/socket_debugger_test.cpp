#include "basekit/socket_debugger.h"

#include <gtest/gtest.h>

#include <future>

#include "testkit/port.h"

namespace halvo::common {
namespace {

using namespace std::string_view_literals;
using platform::Descriptor;
using platform::WriteAll;

class SocketDebuggerTest : public testing::Test {
 protected:
  Descriptor Attach() {
    Descriptor client = port_.Connect();
    while (client && !debugger_.TryAccept()) continue;
    return client;
  }

  std::string Wait() {
    debugger_.WaitCommand(&text_, &length_);
    return {text_, text_ + length_};
  }

  /// "!" for a failure.
  std::string Poll() { return debugger_.ProcessCommand(&text_, &length_) < 0 ? "!" : std::string(text_, length_); }

  testkit::Port port_;
  SocketDebugger debugger_;
  const char* text_ = nullptr;
  std::int32_t length_ = 0;
};

TEST_F(SocketDebuggerTest, NothingWaitsWithoutAClient) {
  for (const bool opened : {false, true}) {
    ASSERT_TRUE(!opened || debugger_.Init(port_.Number()) == 0);
    debugger_.Process();
    debugger_.Stream().write("lost", 4);
    EXPECT_FALSE(debugger_.TryAccept());
    EXPECT_EQ(Wait(), "");
    EXPECT_EQ(Poll(), "!");
  }
}

TEST_F(SocketDebuggerTest, ListensOnLoopbackOnlyAndReportsATakenPort) {
  ASSERT_EQ(debugger_.Init(port_.Number()), 0);
  EXPECT_FALSE(port_.Connect("127.0.0.2"));
  EXPECT_EQ(SocketDebugger().Init(port_.Number()), -1);
}

TEST_F(SocketDebuggerTest, CommandsComeWholeHoweverTheyAreCut) {
  ASSERT_EQ(debugger_.Init(port_.Number()), 0);
  const Descriptor client = Attach();
  EXPECT_EQ(Poll(), "");
  WriteAll(client.Get(), "\1\0a\2\0bc\x88\x13tail"sv);
  EXPECT_EQ(Wait(), "a");
  EXPECT_EQ(Wait(), "bc");
  EXPECT_EQ(Poll(), "") << "4 of 5000 bytes are no command";
  auto rest = std::async(std::launch::async, [&] { return WriteAll(client.Get(), std::string(4996, 'x')); });
  EXPECT_EQ(Wait(), "tail" + std::string(4996, 'x'));
}

TEST_F(SocketDebuggerTest, AClientThatLeavesMakesRoomForTheNext) {
  ASSERT_EQ(debugger_.Init(port_.Number()), 0);
  WriteAll(Attach().Get(), "\5\0ha"sv);
  EXPECT_EQ(Wait(), "");
  for (int i = 0; i < 3; ++i) debugger_.Stream().write("no signal", 9);
  debugger_.Process();

  const Descriptor next = Attach();
  WriteAll(next.Get(), "\2\0ok"sv);
  EXPECT_EQ(Wait(), "ok");
  debugger_.Stream().write("bye", 3);
  debugger_.Close();
  EXPECT_EQ(testkit::ReceiveAll(next), "bye");
}

}  // namespace
}  // namespace halvo::common
