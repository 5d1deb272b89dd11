/*
 * Runs the window, message and device context functions against a virtual display and checks them
 * for Windows' own rules. The fixture registers one class whose procedure logs what it is sent
 * into a global list, so a test makes a window, calls a function and compares the log, the return
 * value and the last error. The log and the procedure's answers are shared by the whole process,
 * so they are reset before each test. Input comes from outside through xdotool and is read back
 * from the calling thread's message queue. The last test runs in a process of its own, without a
 * display.
 */
#include <gmock/gmock.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/errors.h"
#include "platform/window.h"
#include "testkit/process.h"
#include "testkit/process_state.h"

namespace {

using testing::ElementsAre;
using testing::Pair;
using Messages = std::vector<std::pair<UINT, LPARAM>>;

/// What the test's window procedure was sent, on any window.
Messages sent;
/// What the procedure answers to WM_NCCREATE and WM_CREATE.
LRESULT nccreate_answer = TRUE, create_answer = 0;

// Logs before it answers, so a creation that is refused is logged too. Everything but the two
// creation messages gets the default handling.
LRESULT Record(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  sent.emplace_back(message, lparam);
  if (message == WM_NCCREATE) return nccreate_answer;
  if (message == WM_CREATE) return create_answer;
  return DefWindowProcW(window, message, wparam, lparam);
}

// A made-up handle that is never dereferenced here: the number only has to tell one instance from
// another, and comes back as it was from GWLP_HINSTANCE.
HINSTANCE Instance(int number) { return reinterpret_cast<HINSTANCE>(static_cast<std::intptr_t>(number)); }

// The rest of the structure stays zero. The name is kept as a pointer, so it must outlive the
// structure; the tests pass literals.
WNDCLASSEXW Class(const wchar_t* name, HINSTANCE instance = Instance(1)) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = Record;
  window_class.hInstance = instance;
  window_class.lpszClassName = name;
  return window_class;
}

/// Each test registers the class anew and leaves no class or window behind, whatever ran before it.
class Windows : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The connection to the display is the process's and outlives any test, so its server does too.
    static std::optional<halvo::testkit::VirtualDisplay> display;
    // A repeated run of the suite calls this again and must find the first display still in place.
    if (!display) display.emplace();
  }

  void SetUp() override {
    // Done before the registering, since an earlier test may have left a refusing answer or old
    // messages behind.
    sent.clear();
    nccreate_answer = TRUE, create_answer = 0;
    const WNDCLASSEXW window_class = Class(L"HalvoTestWindow");
    ASSERT_NE(RegisterClassExW(&window_class), 0);
  }

  // Windows go first, because a class that still has one cannot be unregistered. That makes the
  // last check a test of its own: a window that escaped the list, or a failed destruction, shows
  // up there.
  void TearDown() override {
    for (const HWND window : made_) {
      // A test may have destroyed its window already.
      if (IsWindow(window)) DestroyWindow(window);
    }
    EXPECT_TRUE(UnregisterClassW(L"HalvoTestWindow", Instance(1)));
  }

  // Without WS_VISIBLE in the style the window starts hidden. The size of 200 by 100 is what the
  // tests expect back from WM_SIZE and GetClientRect.
  HWND Make(DWORD style = WS_THICKFRAME) {
    const HWND window = CreateWindowExW(0, L"HalvoTestWindow", L"Test", style, 10, 20, 200, 100, nullptr, nullptr,
                                        Instance(1), nullptr);
    // A refused creation gives null, which leaves nothing to destroy.
    if (window) made_.push_back(window);
    return window;
  }

  /// Takes this thread's messages until one of `number` comes, for up to ten seconds.
  static std::optional<MSG> AwaitMessage(UINT number) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    MSG message;
    while (std::chrono::steady_clock::now() < end) {
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == number) return message;
        // Messages before the wanted one are translated and then lost, so tests must await
        // messages in the order they arrive. The wanted one is returned untranslated: a caller
        // that wants its WM_CHAR must translate it.
        TranslateMessage(&message);
      }
      // PeekMessageW returns at once on an empty queue, so without the pause this would spin.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::nullopt;
  }

  // The handle's value is the X window's number, which xdotool takes in decimal.
  static std::string Id(HWND window) { return std::to_string(reinterpret_cast<std::uintptr_t>(window)); }

 private:
  std::vector<HWND> made_;
};

TEST_F(Windows, AClassIsKnownByItsNameWithoutCaseAndItsInstance) {
  // Differs from the fixture's class in case alone, so it counts as the same name.
  const WNDCLASSEXW same = Class(L"halvotestWINDOW");
  EXPECT_EQ(RegisterClassExW(&same), 0);
  EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);

  // The same name under another instance is another class, and removing it leaves the fixture's
  // class for the teardown.
  const WNDCLASSEXW other_instance = Class(L"HalvoTestWindow", Instance(2));
  EXPECT_NE(RegisterClassExW(&other_instance), 0);
  EXPECT_TRUE(UnregisterClassW(L"HalvoTestWindow", Instance(2)));

  WNDCLASSEXW wrong_size = Class(L"Other");
  wrong_size.cbSize = 0;
  EXPECT_EQ(RegisterClassExW(&wrong_size), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  // Also shows that the failed registration above left nothing behind.
  EXPECT_FALSE(UnregisterClassA("Other", Instance(1)));
  EXPECT_EQ(GetLastError(), ERROR_CLASS_DOES_NOT_EXIST);
  EXPECT_EQ(CreateWindowExA(0, "Other", "", 0, 0, 0, 9, 9, nullptr, nullptr, Instance(1), nullptr), nullptr);
}

TEST_F(Windows, AClassStaysWhileItHasWindows) {
  const HWND window = Make();
  ASSERT_TRUE(window);
  // The refusal must not harm the class: the teardown unregisters it once the window is gone.
  EXPECT_FALSE(UnregisterClassW(L"HalvoTestWindow", Instance(1)));
  EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
  EXPECT_TRUE(DestroyWindow(window));
}

TEST_F(Windows, CreatingAndDestroyingSendTheirMessagesBeforeTheyReturn) {
  const HWND window = Make(WS_THICKFRAME | WS_VISIBLE);
  ASSERT_TRUE(window);
  // Both creation messages carry an lParam of 0 here, not a pointer to a structure. The size packs
  // the width low and the height high: 200 + 100 * 65536 = 6553800.
  EXPECT_THAT(sent, ElementsAre(Pair(WM_NCCREATE, 0), Pair(WM_CREATE, 0), Pair(WM_SIZE, MAKELPARAM(200, 100)),
                                Pair(WM_SHOWWINDOW, 0)));
  EXPECT_TRUE(IsWindow(window));
  EXPECT_EQ(GetWindowLongPtrA(window, GWLP_HINSTANCE), 1);

  RECT client;
  ASSERT_TRUE(GetClientRect(window, &client));
  EXPECT_EQ(std::make_tuple(client.left, client.top, client.right, client.bottom), std::make_tuple(0, 0, 200, 100));
  // The frame adds nothing to the rectangle, even with WS_THICKFRAME, so the outer size equals the
  // client size.
  RECT outer = client;
  EXPECT_TRUE(AdjustWindowRectEx(&outer, WS_THICKFRAME, FALSE, 0));
  EXPECT_EQ(std::make_tuple(outer.left, outer.top, outer.right, outer.bottom), std::make_tuple(0, 0, 200, 100));

  sent.clear();
  EXPECT_TRUE(DestroyWindow(window));
  EXPECT_THAT(sent, ElementsAre(Pair(WM_DESTROY, 0), Pair(WM_NCDESTROY, 0)));
  EXPECT_FALSE(IsWindow(window));
  // The handle is dead after the first call, and a second one must say so instead of sending the
  // messages again.
  EXPECT_FALSE(DestroyWindow(window));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_FALSE(GetClientRect(window, &client));
}

TEST_F(Windows, AProcedureThatRefusesCreationLeavesNoWindow) {
  // The two ways to refuse: FALSE to WM_NCCREATE, or -1 to WM_CREATE after the first was accepted.
  for (const auto& [nccreate, create] : {std::pair<LRESULT, LRESULT>{FALSE, 0}, {TRUE, -1}}) {
    nccreate_answer = nccreate, create_answer = create;
    EXPECT_EQ(Make(), nullptr) << nccreate << ' ' << create;
  }
  // No window of the class is left: the fixture's unregistering shows it.
}

TEST_F(Windows, DefaultProcedureDestroysOnAClose) {
  const HWND window = Make();
  ASSERT_TRUE(window);
  // Called directly, so WM_CLOSE itself does not pass through the recording procedure.
  EXPECT_EQ(DefWindowProcW(window, WM_CLOSE, 0, 0), 0);
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(Windows, ShowingGivesTheEarlierVisibility) {
  const HWND window = Make();
  ASSERT_TRUE(window);
  sent.clear();
  // The result is the state before the call: hidden, then shown, then shown. The second call
  // changes nothing, so three calls send two messages.
  EXPECT_FALSE(ShowWindow(window, SW_SHOW));
  EXPECT_TRUE(ShowWindow(window, SW_SHOWNORMAL));
  EXPECT_TRUE(ShowWindow(window, SW_HIDE));
  EXPECT_THAT(sent, ElementsAre(Pair(WM_SHOWWINDOW, 0), Pair(WM_SHOWWINDOW, 0)));  // Only on a change.
}

TEST_F(Windows, AWindowKeepsOneDeviceContext) {
  const HWND window = Make();
  ASSERT_TRUE(window);
  const HDC dc = GetDC(window);
  ASSERT_TRUE(dc);
  EXPECT_EQ(GetDC(window), dc);
  EXPECT_EQ(WindowFromDC(dc), window);
  EXPECT_EQ(ReleaseDC(window, dc), 1);
  // Releasing does not end the context; the window gives out the same one again.
  EXPECT_EQ(GetDC(window), dc);

  // The screen's context belongs to no window, so it must differ from the window's and lead back
  // to null.
  const HDC screen = GetDC(nullptr);
  EXPECT_TRUE(screen);
  EXPECT_NE(screen, dc);
  EXPECT_EQ(WindowFromDC(screen), nullptr);
  EXPECT_TRUE(halvo::platform::NativeDisplay(dc));

  // The context goes with its window: neither getting nor releasing it works any more.
  DestroyWindow(window);
  EXPECT_EQ(GetDC(window), nullptr);
  EXPECT_EQ(ReleaseDC(window, dc), 0);
}

TEST_F(Windows, EnumerationVisitsHiddenWindowsAndStopsWhenAsked) {
  const HWND hidden = Make();
  ASSERT_TRUE(hidden);
  struct Visit {
    HWND wanted;
    bool found = false;
    int visits = 0;
  } visit{hidden};
  EXPECT_TRUE(EnumWindows(
      [](HWND window, LPARAM parameter) {
        auto& seen = *reinterpret_cast<Visit*>(parameter);
        // Keeps an earlier match when other windows are visited after it.
        seen.found |= window == seen.wanted;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&visit)));
  EXPECT_TRUE(visit.found);

  EXPECT_FALSE(EnumWindows(
      [](HWND, LPARAM parameter) {
        // The callback's FALSE ends the walk and becomes the result of EnumWindows, so one visit
        // is counted however many windows there are.
        ++reinterpret_cast<Visit*>(parameter)->visits;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&visit)));
  EXPECT_EQ(visit.visits, 1);
  EXPECT_EQ(GetPropA(hidden, "NoSuchProperty"), nullptr);
}

TEST_F(Windows, TheQuitMessagePassesEveryFilterAndIsTakenOnce) {
  MSG message;
  // Empties the queue, so that what is peeked below can only be the quit message.
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
  }
  PostQuitMessage(7);
  // The filter admits WM_KEYDOWN alone, yet WM_QUIT comes through. PM_NOREMOVE leaves it for the
  // next call to take.
  ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE));
  EXPECT_EQ(message.message, WM_QUIT);
  EXPECT_EQ(message.wParam, 7u);
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, WM_QUIT);

  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));  // It never waits.
}

TEST_F(Windows, AWindowAndItsMessagesBelongToItsThread) {
  const HWND window = Make();
  ASSERT_TRUE(window);
  std::thread([&] {
    // Clears the thread's last error, so the code read below must come from DestroyWindow.
    SetLastError(0);
    EXPECT_FALSE(DestroyWindow(window));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    PostQuitMessage(3);  // Into that thread's queue alone.
  }).join();
  EXPECT_TRUE(IsWindow(window));
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) EXPECT_NE(message.message, WM_QUIT);
}

TEST_F(Windows, TheDisplaysInputArrivesAsMessages) {
  const HWND window = Make();
  ASSERT_TRUE(window);
  // The new size differs from the 200 by 100 of the creation; an equal one would bring no WM_SIZE.
  halvo::testkit::OutputOf({{"xdotool", "windowsize", Id(window), "300", "150"}});
  const std::optional<MSG> size = AwaitMessage(WM_SIZE);
  ASSERT_TRUE(size);
  EXPECT_EQ(size->hwnd, window);
  EXPECT_EQ(size->lParam, MAKELPARAM(300, 150));
  RECT client;
  ASSERT_TRUE(GetClientRect(window, &client));
  EXPECT_EQ(std::make_pair(client.right, client.bottom), std::make_pair(300, 150));

  halvo::testkit::OutputOf({{"xdotool", "key", "--window", Id(window), "a"}});
  const std::optional<MSG> key = AwaitMessage(WM_KEYDOWN);
  ASSERT_TRUE(key);
  // The key message names the key, 'A' with or without Shift; only the WM_CHAR made from it
  // carries the typed 'a'.
  EXPECT_EQ(key->wParam, WPARAM{'A'});
  EXPECT_TRUE(TranslateMessage(&*key));
  const std::optional<MSG> character = AwaitMessage(WM_CHAR);
  ASSERT_TRUE(character);
  EXPECT_EQ(character->wParam, WPARAM{'a'});
  EXPECT_EQ(character->hwnd, window);
}

TEST(WindowsWithoutADisplay, MakeNoWindowAndSayWhy) {
  // The connection is made once for the process, so removing DISPLAY would change nothing where an
  // earlier test has connected.
  halvo::testkit::InAFreshProcess([] {
    const halvo::testkit::ScopedVariable no_display("DISPLAY", std::nullopt);
    const WNDCLASSEXW window_class = Class(L"HalvoHeadless");
    // Registering a class needs no display; only making the window does.
    ASSERT_NE(RegisterClassExW(&window_class), 0);
    EXPECT_EQ(CreateWindowExW(0, L"HalvoHeadless", L"", 0, 0, 0, 9, 9, nullptr, nullptr, Instance(1), nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
    EXPECT_EQ(GetDC(nullptr), nullptr);
    EXPECT_EQ(halvo::platform::NativeDisplay(nullptr), nullptr);
    // The callback answers FALSE, so a single visit would turn the result to FALSE.
    EXPECT_TRUE(EnumWindows([](HWND, LPARAM) { return FALSE; }, 0));  // No window to visit.
    EXPECT_TRUE(UnregisterClassW(L"HalvoHeadless", Instance(1)));
  });
}

}  // namespace
