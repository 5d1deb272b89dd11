// Crashes that a report must survive although the signal meets a blocked mask, a thread at its very end, or arrives
// from outside the process.

#include <csignal>

#include "game_directory.h"

namespace halvo {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

struct SignalCase {
  const char* name;
  /// The body of init, indented by four blanks; `kit` is signal_kit.so.
  const char* body;
  int signal;
};

const SignalCase kSignalCases[] = {
    {"SegfaultInAHandlerThatBlocksEverySignal", "    kit.fault_in_a_handler_that_blocks_every_signal()\n", SIGSEGV},
    {"SegfaultOnANativeThreadThatBlocksEverySignal", "    kit.fault_on_a_thread_that_blocks_every_signal()\n", SIGSEGV},
    {"SegfaultOnAScriptThreadThatBlocksEverySignal", R"(    def run():
        signal.pthread_sigmask(signal.SIG_BLOCK, signal.valid_signals())
        kit.write_to_null()
    thread = threading.Thread(target=run)
    thread.start()
    thread.join()
)",
     SIGSEGV},
    {"StackOverflowInAThreadLocalDestructor", "    kit.overflow_in_a_thread_local_destructor()\n", SIGSEGV},
    {"SystemCallThatAFilterTraps", "    kit.trap_a_system_call()\n", SIGSYS},
    {"QuitFromOutside", R"(    os.kill(os.getpid(), signal.SIGQUIT)
    while True: time.sleep(0.01)
)",
     SIGQUIT},
    {"ProcessorTimeLimit",
     R"(    resource.setrlimit(resource.RLIMIT_CPU, (1, resource.getrlimit(resource.RLIMIT_CPU)[1]))
    while True: sum(range(10_000))
)",
     SIGXCPU},
    // The report is written past the limit that the script set.
    {"FileSizeLimitWithItsDefaultActionRestored", R"(    signal.signal(signal.SIGXFSZ, signal.SIG_DFL)
    resource.setrlimit(resource.RLIMIT_FSIZE, (1000, resource.getrlimit(resource.RLIMIT_FSIZE)[1]))
    with open('big', 'wb') as big: big.write(b'x' * 2000)
)",
     SIGXFSZ},
};

class CrashSignals : public GameTest, public testing::WithParamInterface<SignalCase> {};

TEST_P(CrashSignals, LeaveAWholeReport) {
  Write("script/init.py", "import ctypes, os, resource, signal, threading, time\nkit = ctypes.CDLL(r'" +
                              testkit::BuiltFile("signal_kit.so") + "')\ndef init(_):\n    print('last words')\n" +
                              GetParam().body);
  const testkit::Outcome outcome = testkit::Run(Launcher());
  EXPECT_EQ(outcome.signal, GetParam().signal) << outcome.errors;

  std::vector<fs::path> reports;
  for (const fs::path& entry : fs::directory_iterator(Path("dumps"))) {
    if (fs::is_directory(entry)) reports.push_back(entry);
  }
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports.at(0).extension(), ".crash");
  const std::string text = testkit::ReadFile(reports.at(0) / "report.txt");
  EXPECT_THAT(text,
              testing::AllOf(HasSubstr(std::string("\nsignal: SIG") + sigabbrev_np(GetParam().signal) + "\n"),
                             HasSubstr("\n[parameters]\n"), HasSubstr("\nproject: q58\n"), HasSubstr("\n[stack]\n")));
#if defined(__SANITIZE_THREAD__)
  // This sanitizer hands a signal that the kernel sends on to the handler later, from a context of its own.
  const bool is_walkable = GetParam().signal != SIGXCPU && GetParam().signal != SIGXFSZ;
#else
  const bool is_walkable = true;
#endif
  if (is_walkable) {
    EXPECT_THAT(text, HasSubstr("\n[stack]\n#00 "));
  }
  // A fault has the address it met; a signal that a limit or another process sent has none to give.
  const bool is_fault = GetParam().signal == SIGSEGV || GetParam().signal == SIGSYS;
  EXPECT_EQ(text.find("\naddress: ") != std::string::npos, is_fault) << text;
  EXPECT_THAT(testkit::ReadFile(reports.at(0) / "files" / fs::path(LogFile()).filename()), HasSubstr("last words"));
}

INSTANTIATE_TEST_SUITE_P(, CrashSignals, testing::ValuesIn(kSignalCases),
                         [](const testing::TestParamInfo<SignalCase>& test) { return test.param.name; });

}  // namespace
}  // namespace halvo
