/*
 * Runs the launcher with no display, with one that does not answer and with a virtual one, and
 * checks the lines it prints. The tests share a fixture that copies the built example into the
 * game directory and prepares a launch without a DISPLAY entry of its own. Where a virtual display
 * is used, it has to exist before anything connects to it.
 */
#include "game_directory.h"
#include "testkit/port.h"

// Last, because its macros collide with GoogleTest's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace halvo {
namespace {

using testing::Contains;
using testing::ElementsAre;

class Windows : public GameTest {
 protected:
  testkit::Command LauncherOnDisplay() const {
    testkit::Command command = Launcher();
    command.environment.erase("DISPLAY");
    return command;
  }

  void InstallExample() const {
    Write("launcher.hpk", testkit::ReadFile(testkit::BuiltFile("../example/launcher.hpk")));
  }
};

TEST_F(Windows, MarkedWindowsOfOtherProcessesCountAsClients) {
  EXPECT_THAT(RunScript("import game3d; print(game3d.get_curr_game_proce_count())"), ElementsAre("0"));

  const testkit::VirtualDisplay server;
  // Declared after the server, so the connection closes before the server goes. It must stay open
  // while the launcher counts, because the X server destroys a client's windows when its
  // connection closes.
  const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
  ASSERT_TRUE(display);
  const auto make = [&](Window parent, const std::map<const char*, long>& properties) {
    const Window window = XCreateSimpleWindow(display.get(), parent, 0, 0, 9, 9, 0, 0, 0);
    for (const auto& [name, value] : properties) {
      // For format 32 Xlib reads an array of C longs, even where a long has 64 bits, which is why
      // the values are of that type.
      XChangeProperty(display.get(), window, XInternAtom(display.get(), name, False), XA_CARDINAL, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&value), 1);
    }
    return window;
  };
  const Window root = DefaultRootWindow(display.get());
  make(root, {{"Halvo", 1}});
  // This one counts through WM_STATE although it is not a child of the root. With the window above
  // it makes 2; the pair below adds nothing.
  make(make(root, {}), {{"Halvo", 1}, {"WM_STATE", 1}});  // As in a window manager's frame.
  make(make(root, {{"Halvo", 2}}), {{"Halvo", 1}});       // Another value, and a window that is not top-level.
  // Xlib buffers requests, so without this wait the launcher might look before the server has made
  // the windows.
  XSync(display.get(), False);

  // Runs the script that RunScript left in the game directory, this time with the display.
  Run(LauncherOnDisplay());
  EXPECT_THAT(Printed(), ElementsAre("2"));
}

TEST_F(Windows, TheExampleLogsItsFactsWithoutADisplay) {
  InstallExample();
  Run();
  EXPECT_THAT(Printed(), testing::IsSupersetOf(Lines{"Game id: q58", "Root directory: " + root_,
                                                     "Documents: " + Path("Documents"), "Packages: launcher.hpk"}));
}

TEST_F(Windows, TheExampleSaysSoWhenItsDisplayDoesNotAnswer) {
  InstallExample();
  // A loopback port where nobody listens, as the display that it stands for.
  const testkit::Port nobody;
  // The subtraction below is unsigned and would wrap for a smaller port.
  ASSERT_GT(nobody.Number(), 6000u);
  const std::string display = "127.0.0.1:" + std::to_string(nobody.Number() - 6000);
  testkit::Command command = Launcher();
  command.environment["DISPLAY"] = display;
  Run(command);
  EXPECT_THAT(Printed(),
              Contains("Display " + display + " does not answer, so there is no window: start it, or unset DISPLAY."));
  EXPECT_FALSE(std::filesystem::exists(Path("dumps")));
}

TEST_F(Windows, TheExampleOpensAWindowAndEndsWithIt) {
  InstallExample();
  const testkit::VirtualDisplay server;
  testkit::Child launcher(LauncherOnDisplay());
  // The search waits until the window is visible, and the focus is awaited before the key, because
  // window 0 is xdotool's current window and the key goes to whichever has the focus. The timeout
  // keeps a window that never appears from hanging the test.
  testkit::OutputOf({{"timeout", "60", "xdotool", "search", "--sync", "--onlyvisible", "--name", "^Halvo example$",
                      "windowfocus", "--sync", "key", "--window", "0", "Escape"}});
  const testkit::Outcome outcome = launcher.Wait();
  EXPECT_TRUE(outcome.Succeeded()) << outcome.errors;
  EXPECT_THAT(Printed(), Contains("The window was closed."));
}

}  // namespace
}  // namespace halvo
