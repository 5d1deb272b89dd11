#include <gmock/gmock.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "hvlogbase/target.h"
#include "hvwin32/plugin.h"
#include "testkit/log_capture.h"
#include "testkit/process.h"
#include "testkit/process_state.h"

// Last, because its macros collide with GoogleTest's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace halvo::win32 {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using Calls = std::vector<std::string>;

/// Plug-ins stay registered for the life of the process; each test that ends starts a new generation.
int generation = 0;

/// A plug-in that writes down what it is told, and does what the test gives it to do at each frame. Once its test
/// has ended, it does nothing: what it wrote to and what it was given belonged to that test.
class Recorder final : public IPlugin {
 public:
  Recorder(std::string name, Calls& calls) : name_(std::move(name)), calls_(calls) {}

  std::function<void(HWND, int frame)> on_frame = [](HWND, int) {};
  std::function<bool(UINT, WPARAM, LPARAM)> on_message = [](UINT, WPARAM, LPARAM) { return false; };
  std::function<void(HWND, const char* name)> on_event = [](HWND, const char*) {};

  void OnQuit(const Win32Config*, HWND) override {
    if (Live()) calls_.push_back(name_ + ".quit");
  }
  void OnFrame(const Win32Config*, HWND window) override {
    if (!Live()) return;
    calls_.push_back(name_ + ".frame");
    on_frame(window, ++frames_);
  }
  bool OnMessage(const Win32Config*, HWND, std::uint32_t message, WPARAM wparam, LPARAM lparam) override {
    return Live() && on_message(message, wparam, lparam);
  }
  void OnPluginEvent(const Win32Config*, HWND window, const char* name, std::uint32_t id,
                     std::shared_ptr<void> data) override {
    if (!Live()) return;
    calls_.push_back(name_ + ".event " + name + ' ' + std::to_string(id) + ' ' +
                     *static_cast<std::string*>(data.get()));
    on_event(window, name);
  }
  const char* GetName() override { return name_.c_str(); }

  int Frames() const { return frames_; }

 private:
  bool Live() const { return generation_ == generation; }

  const int generation_ = generation;
  std::string name_;
  Calls& calls_;
  int frames_ = 0;
};

Win32Config Config(const wchar_t* title = nullptr) {
  Win32Config config;
  config.x = 10, config.y = 20, config.width = 200, config.height = 100;
  config.title = title;
  config.resizable = true;
  return config;
}

/// A second connection to the display, as another program would have. The layer's windows are the X windows.
class Peer {
 public:
  Peer() : display_(XOpenDisplay(nullptr), XCloseDisplay) {}

  static Window Of(HWND window) { return reinterpret_cast<Window>(window); }

  void RequestClose(HWND window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = Of(window);
    event.xclient.message_type = XInternAtom(display_.get(), "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_.get(), "WM_DELETE_WINDOW", False));
    Send(window, NoEventMask, event);
  }

  void Resize(HWND window, unsigned width, unsigned height) {
    XResizeWindow(display_.get(), Of(window), width, height);
    XSync(display_.get(), False);
  }

  void Key(HWND window, KeySym symbol, bool press) {
    XEvent event{};
    event.xkey.type = press ? KeyPress : KeyRelease;
    event.xkey.window = Of(window);
    event.xkey.keycode = XKeysymToKeycode(display_.get(), symbol);
    event.xkey.same_screen = True;
    Send(window, press ? KeyPressMask : KeyReleaseMask, event);
  }

  void Button(HWND window, unsigned button, int x, int y) {
    XEvent event{};
    event.xbutton.type = ButtonPress;
    event.xbutton.window = Of(window);
    event.xbutton.button = button;
    event.xbutton.x = x, event.xbutton.y = y;
    event.xbutton.same_screen = True;
    Send(window, ButtonPressMask, event);
  }

  void Motion(HWND window, int x, int y) {
    XEvent event{};
    event.xmotion.type = MotionNotify;
    event.xmotion.window = Of(window);
    event.xmotion.x = x, event.xmotion.y = y;
    event.xmotion.state = Button1Mask;
    event.xmotion.same_screen = True;
    Send(window, PointerMotionMask, event);
  }

  std::string Title(HWND window) {
    Atom type;
    int format;
    unsigned long count, remaining;
    unsigned char* data = nullptr;
    XGetWindowProperty(display_.get(), Of(window), XInternAtom(display_.get(), "_NET_WM_NAME", False), 0, 256, False,
                       AnyPropertyType, &type, &format, &count, &remaining, &data);
    std::string title(reinterpret_cast<char*>(data), count);
    XFree(data);
    return title;
  }

  unsigned ScanCode(KeySym symbol) { return XKeysymToKeycode(display_.get(), symbol) - 8u; }

  /// A window of this connection's own, already destroyed again: any question about it finds nothing.
  HWND VanishedWindow() {
    const Window window = XCreateSimpleWindow(display_.get(), DefaultRootWindow(display_.get()), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(display_.get(), window);
    XSync(display_.get(), False);
    return reinterpret_cast<HWND>(window);
  }

  void Destroy(HWND window) {
    XDestroyWindow(display_.get(), Of(window));
    XSync(display_.get(), False);
  }

  std::pair<unsigned, unsigned> Size(HWND window) {
    Window root;
    int x, y;
    unsigned width, height, border, depth;
    XGetGeometry(display_.get(), Of(window), &root, &x, &y, &width, &height, &border, &depth);
    return {width, height};
  }

 private:
  void Send(HWND window, long mask, XEvent& event) {
    XSendEvent(display_.get(), Of(window), False, mask, &event);
    XSync(display_.get(), False);
  }

  std::unique_ptr<Display, int (*)(Display*)> display_;
};

/// Ends a loop that waits for something that does not come.
void EndAfterAWhile(std::chrono::steady_clock::time_point start) {
  if (std::chrono::steady_clock::now() - start > std::chrono::seconds(20)) {
    ADD_FAILURE() << "The loop did not end by itself.";
    Terminate();
  }
}

/// The window layer keeps its connection to the first display for the life of the process: one X server serves every
/// test, and the plug-in manager keeps every plug-in that a test registered.
class MainLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::optional<testkit::VirtualDisplay> display;
    if (!display) display.emplace();
  }
  void TearDown() override { ++generation; }
};

TEST_F(MainLoop, CallsPluginsInNameOrderAndDeliversEventsAtTheNextFrame) {
  const testkit::LogCapture log;
  Calls calls;
  auto a = std::make_shared<Recorder>("a", calls);
  auto b = std::make_shared<Recorder>("b", calls);
  auto c = std::make_shared<Recorder>("c", calls);
  IPluginMgr* const manager = IPluginMgr::Instance();
  ASSERT_TRUE(manager->DirectRegister(b));
  ASSERT_TRUE(manager->DirectRegister(a));
  EXPECT_FALSE(manager->DirectRegister(std::make_shared<Recorder>("a", calls)));
  EXPECT_EQ(manager->GetPlugin("a"), a);
  EXPECT_EQ(manager->GetPlugin("c"), nullptr);

  a->on_frame = [&](HWND, int frame) {
    if (frame != 1) return;
    // From other threads while the frame runs: both wait for the next frame.
    std::thread([&] {
      manager->AddPluginEvent("to-b", 7, std::make_shared<std::string>("x"));
      EXPECT_TRUE(manager->IndirectRegister(c));
      EXPECT_FALSE(manager->IndirectRegister(std::make_shared<Recorder>("c", calls)));
      EXPECT_TRUE(manager->IndirectRegister(std::make_shared<Recorder>("b", calls)));
    }).join();
  };
  b->on_frame = [&](HWND, int frame) {
    if (frame == 2) Terminate();
  };
  Win32Config config = Config();
  EXPECT_EQ(win32::Run(&config), 0);

  EXPECT_THAT(calls, ElementsAre("a.frame", "b.frame",                                        // The first frame.
                                 "a.event to-b 7 x", "b.event to-b 7 x", "c.event to-b 7 x",  // The second.
                                 "a.frame", "b.frame", "c.frame",                             //
                                 "a.quit", "b.quit", "c.quit"));
  EXPECT_THAT(log.Lines(), ElementsAre("Failed to register plugin a directly!",
                                       "Failed to indirectly register plugin b: duplicate."));
  EXPECT_EQ(GetConfig(), nullptr);
}

TEST_F(MainLoop, GivesTheWindowsInputAsMessages) {
  Peer peer;
  Calls calls;
  auto plugin = std::make_shared<Recorder>("input", calls);
  std::vector<std::vector<std::uint64_t>> messages;
  std::string title;
  std::pair<unsigned, unsigned> size;
  const auto start = std::chrono::steady_clock::now();
  plugin->on_message = [&](UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
      case WM_SIZE:
      case WM_KEYDOWN:
      case WM_KEYUP:
      case WM_CHAR:
      case WM_LBUTTONDOWN:
      case WM_MOUSEMOVE:
      case WM_MOUSEWHEEL: messages.push_back({message, wparam, static_cast<std::uint64_t>(lparam) & 0xFFFFFFFF});
    }
    return false;
  };
  plugin->on_frame = [&](HWND window, int frame) {
    EXPECT_EQ(GetConfig()->title, nullptr);
    if (frame == 1) {
      title = peer.Title(window);
      size = peer.Size(window);
      peer.Resize(window, 300, 150);
      peer.Key(window, XK_a, true);
      peer.Key(window, XK_a, false);
      peer.Button(window, Button1, 10, 20);
      peer.Motion(window, 30, 40);
    }
    if (messages.size() >= 7) Terminate();
    EndAfterAWhile(start);
  };
  ASSERT_TRUE(IPluginMgr::Instance()->DirectRegister(plugin));
  Win32Config config = Config();
  ASSERT_EQ(win32::Run(&config), 0);

  EXPECT_EQ(title, "Halvo");
  EXPECT_EQ(size, std::make_pair(200u, 100u));
  const std::uint64_t scan = std::uint64_t{peer.ScanCode(XK_a)} << 16;
  EXPECT_THAT(messages, ElementsAreArray(std::vector<std::vector<std::uint64_t>>{
                            {WM_SIZE, 0, 200 | 100 << 16},  // When the window is made.
                            {WM_SIZE, 0, 300 | 150 << 16},
                            {WM_KEYDOWN, 'A', 1 | scan},
                            {WM_CHAR, 'a', 1 | scan},
                            {WM_KEYUP, 'A', 1 | scan | 3u << 30},
                            {WM_LBUTTONDOWN, MK_LBUTTON, 10 | 20 << 16},
                            {WM_MOUSEMOVE, MK_LBUTTON, 30 | 40 << 16},
                        }));
}

TEST_F(MainLoop, ClosingTheWindowEndsTheLoopUnlessAPluginRefuses) {
  Peer peer;
  Calls calls;
  auto plugin = std::make_shared<Recorder>("guard", calls);
  int close_requests = 0;
  bool refuse = true;
  HWND closed = nullptr;
  const auto start = std::chrono::steady_clock::now();
  plugin->on_message = [&](UINT message, WPARAM, LPARAM) {
    if (message != WM_CLOSE) return false;
    calls.push_back("close");
    ++close_requests;
    return refuse;
  };
  plugin->on_frame = [&](HWND window, int frame) {
    if (frame == 1) peer.RequestClose(window);
    if (close_requests == 1 && refuse) {
      EXPECT_TRUE(IsWindow(window));
      refuse = false;
      closed = window;
      peer.RequestClose(window);
    }
    EndAfterAWhile(start);
  };
  ASSERT_TRUE(IPluginMgr::Instance()->DirectRegister(plugin));
  Win32Config config = Config(L"Window ☺");
  ASSERT_EQ(win32::Run(&config), 0);

  EXPECT_EQ(close_requests, 2);
  EXPECT_EQ(calls.back(), "guard.quit");
  EXPECT_FALSE(IsWindow(closed));
  EXPECT_EQ(GetConfig(), nullptr);
}

TEST_F(MainLoop, RunsAgainAfterTerminate) {
  Calls calls;
  auto plugin = std::make_shared<Recorder>("once", calls);
  plugin->on_frame = [](HWND, int) { Terminate(); };
  ASSERT_TRUE(IPluginMgr::Instance()->DirectRegister(plugin));
  Win32Config config = Config();
  for (int run = 0; run < 2; ++run) EXPECT_EQ(win32::Run(&config), 0);
  // The second loop must not end on the quit that destroying the first window posted.
  EXPECT_THAT(calls, ElementsAre("once.frame", "once.quit", "once.frame", "once.quit"));
}

TEST_F(MainLoop, RunsFramesWhileAMenuIsShown) {
  Calls calls;
  auto plugin = std::make_shared<Recorder>("menu", calls);
  plugin->on_frame = [](HWND, int frame) {
    if (frame == 3) Terminate();  // A message at last: the menu's loop stops.
  };
  ASSERT_TRUE(IPluginMgr::Instance()->DirectRegister(plugin));
  Win32Config config = Config();
  EXPECT_FALSE(IPluginMgr::Instance()->OnMessage(&config, nullptr, WM_ENTERIDLE, 2, 0));
  EXPECT_EQ(plugin->Frames(), 3);
  MSG quit;
  EXPECT_TRUE(PeekMessageW(&quit, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(quit.message, WM_QUIT);
}

// A plug-in that opens a context menu while it handles an event runs the menu's loop inside the delivery: its frames
// are frames like any other, with events of their own, and the outer delivery goes on afterwards.
// The names of its plug-ins are its own: those of other tests stay registered.
TEST_F(MainLoop, RunsAModalLoopInsideTheDeliveryOfAnEvent) {
  Calls calls;
  auto a = std::make_shared<Recorder>("modal a", calls);
  auto b = std::make_shared<Recorder>("modal b", calls);
  IPluginMgr* const manager = IPluginMgr::Instance();
  ASSERT_TRUE(manager->DirectRegister(a));
  ASSERT_TRUE(manager->DirectRegister(b));
  a->on_frame = [&](HWND window, int frame) {
    if (frame == 1) {
      // A question to the server: the messages of the window's showing are in before the menu opens, however
      // quickly the window came up.
      EXPECT_TRUE(IsWindow(window));
      manager->AddPluginEvent("menu", 1, std::make_shared<std::string>("open"));
      manager->AddPluginEvent("after", 2, std::make_shared<std::string>("x"));
    }
    if (frame == 3) manager->AddPluginEvent("inside", 3, std::make_shared<std::string>("y"));
    if (frame == 5) Terminate();  // The menu's loop ends on the message, and then the window's loop.
  };
  a->on_event = [&](HWND window, const char* name) {
    if (std::string(name) == "menu") manager->OnMessage(GetConfig(), window, WM_ENTERIDLE, 2, 0);
  };
  Win32Config config = Config();
  EXPECT_EQ(win32::Run(&config), 0);
  EXPECT_THAT(calls, ElementsAre("modal a.frame", "modal b.frame",                        // The first frame.
                                 "modal a.event menu 1 open",                             // The second: the menu opens.
                                 "modal a.frame", "modal b.frame",                        // Its frames: the first two,
                                 "modal a.frame", "modal b.frame",                        //
                                 "modal a.event inside 3 y", "modal b.event inside 3 y",  // the third,
                                 "modal a.frame", "modal b.frame",                        //
                                 "modal a.frame", "modal b.frame",                        // and the last.
                                 "modal b.event menu 1 open",                             // The delivery goes on.
                                 "modal a.event after 2 x", "modal b.event after 2 x",    //
                                 "modal a.frame", "modal b.frame", "modal a.quit", "modal b.quit"));
}

// Another program's window may vanish between two requests. The error of a question about it belongs to that
// question alone: it answers nothing and leaves nothing for the requests that follow.
TEST_F(MainLoop, MakesItsWindowAfterAQuestionAboutAVanishedOne) {
  const testkit::LogCapture log;
  Peer peer;
  const HWND gone = peer.VanishedWindow();
  EXPECT_FALSE(IsWindow(gone));
  EXPECT_EQ(GetPropA(gone, "WM_STATE"), nullptr);
  EXPECT_EQ(EnumWindows([](HWND, LPARAM) { return TRUE; }, 0), TRUE);

  Calls calls;
  auto plugin = std::make_shared<Recorder>("after", calls);
  plugin->on_frame = [&](HWND window, int) {
    EXPECT_TRUE(IsWindow(window));
    EXPECT_FALSE(IsWindow(gone));
    Terminate();
  };
  ASSERT_TRUE(IPluginMgr::Instance()->DirectRegister(plugin));
  Win32Config config = Config();
  EXPECT_EQ(win32::Run(&config), 0);
  EXPECT_THAT(calls, ElementsAre("after.frame", "after.quit"));
  EXPECT_THAT(log.Lines(), ElementsAre());
}

// As on Windows, a window that goes away gets WM_DESTROY, whoever destroyed it, and the loop ends.
TEST_F(MainLoop, EndsWhenAnotherProgramDestroysTheWindow) {
  Peer peer;
  Calls calls;
  auto plugin = std::make_shared<Recorder>("victim", calls);
  HWND destroyed = nullptr;
  const auto start = std::chrono::steady_clock::now();
  plugin->on_frame = [&](HWND window, int frame) {
    if (frame == 1) {
      destroyed = window;
      peer.Destroy(window);
    }
    EndAfterAWhile(start);
  };
  ASSERT_TRUE(IPluginMgr::Instance()->DirectRegister(plugin));
  Win32Config config = Config();
  EXPECT_EQ(win32::Run(&config), 0);
  EXPECT_EQ(calls.back(), "victim.quit");
  EXPECT_FALSE(IsWindow(destroyed));
  // Nothing of the window is left: the class goes, and the next run makes a window of its own.
  plugin->on_frame = [](HWND, int) { Terminate(); };
  EXPECT_EQ(win32::Run(&config), 0);
}

/// Writes the log's errors to the standard error, where a death test reads them.
class ErrorsToStandardError final : public log::LogTarget {
 public:
  ErrorsToStandardError() {
    Enable(true);
    log::SetLogTarget(log::LogTarget_File, this);
  }
  ~ErrorsToStandardError() override { log::SetLogTarget(log::LogTarget_File, nullptr); }

 private:
  void Write(unsigned kind, int, const char*, const char* text) override {
    if (kind == log::LineKind_Error) std::fprintf(stderr, "log error: %s\n", text);
  }
  void WriteRaw(unsigned, int, const char*) override {}
  bool OnEnable(bool) override { return true; }
};

// When the display goes away under a running loop, the process ends, but not without a line in the log.
TEST(MainLoopDeathTest, LogsTheLossOfTheDisplay) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const ErrorsToStandardError log;
        auto display = std::make_unique<testkit::VirtualDisplay>();
        Calls calls;
        auto plugin = std::make_shared<Recorder>("lost", calls);
        plugin->on_frame = [&](HWND, int frame) {
          if (frame == 1) display.reset();
        };
        IPluginMgr::Instance()->DirectRegister(plugin);
        Win32Config config = Config();
        win32::Run(&config);
      },
      ::testing::ExitedWithCode(1), "log error: Lost the connection to the display :[0-9]+\\.");
}

// In a process that has not opened the display yet, which a new run of the binary is.
TEST_F(MainLoop, FailsWithoutADisplayAndLeavesNothingBehind) {
  testkit::InAFreshProcess([] {
    unsetenv("DISPLAY");
    const testkit::LogCapture log;
    Win32Config config = Config();
    for (int run = 0; run < 2; ++run) {
      EXPECT_EQ(win32::Run(&config), -1);
      EXPECT_EQ(GetConfig(), nullptr);
    }
    // Both runs got as far as the window: the first one did not leave its class registered.
    EXPECT_THAT(log.Lines(), ElementsAre("Failed to create win32 window.", "Failed to create win32 window."));
  });
}

TEST_F(MainLoop, FailsWhenTheClassIsTaken) {
  const testkit::LogCapture log;
  WNDCLASSEXW taken{};
  taken.cbSize = sizeof taken;
  taken.lpfnWndProc = DefWindowProcW;
  taken.lpszClassName = L"Win32Window";
  ASSERT_NE(RegisterClassExW(&taken), 0);
  Win32Config config = Config();
  EXPECT_EQ(win32::Run(&config), -1);
  EXPECT_EQ(GetConfig(), nullptr);
  EXPECT_THAT(log.Lines(), ElementsAre("Failed to register window class"));
  EXPECT_TRUE(UnregisterClassW(L"Win32Window", nullptr));
}

}  // namespace
}  // namespace halvo::win32
