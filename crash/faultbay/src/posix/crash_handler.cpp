// A crash is reported in steps, and any step may fault or hang, since the process is already damaged. Either raises
// another signal on the same thread, whose handler simply goes on with the next step. No handler ever returns, and all
// that the steps share is static, so it does not matter what became of the stack.

#include "posix/crash_handler.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <exception>
#include <iterator>
#include <new>

#include "posix/handler_stack.h"
#include "posix/signal_masks.h"
#include "posix/thread_stop.h"
#include "settings.h"

namespace halvo::crash {
namespace {

/// Those that the processor raises on the thread at fault, and the abort, which also comes from the watchdog: each may
/// interrupt a step.
constexpr int kSignalsOfTheThread[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};
/// Those that the kernel or another process sends, whose default also ends the process with a core. Each is taken
/// over only while it has that default, so that one that the program, or its parent, ignores stays ignored. During a
/// report they wait.
constexpr int kSignalsFromOutside[] = {SIGQUIT, SIGXCPU, SIGXFSZ};
constexpr std::size_t kMaxDumpedStack = 1 << 20;
constexpr std::size_t kPageSize = 4096;
constexpr std::time_t kSecondsForAStep = 5;
/// Normally they stop within microseconds; one that does not is left running.
constexpr std::chrono::milliseconds kWaitForThreads{500};

constexpr std::pair<const char*, int> kRegisters[] = {
    {"rip", REG_RIP}, {"rsp", REG_RSP}, {"rbp", REG_RBP}, {"rax", REG_RAX}, {"rbx", REG_RBX}, {"rcx", REG_RCX},
    {"rdx", REG_RDX}, {"rsi", REG_RSI}, {"rdi", REG_RDI}, {"r8", REG_R8},   {"r9", REG_R9},   {"r10", REG_R10},
    {"r11", REG_R11}, {"r12", REG_R12}, {"r13", REG_R13}, {"r14", REG_R14}, {"r15", REG_R15},
};

struct Crash {
  std::atomic<pid_t> thread = 0;
  siginfo_t signal = {};
  mcontext_t machine = {};
  std::optional<timer_t> watchdog;
  std::atomic<std::size_t> next_step = 0;
  const Report* report = nullptr;
  std::atomic<const std::string*> uncaught_exception = nullptr;
  /// Where the C library keeps the text that it printed before it aborted, such as "double free or corruption":
  /// a record of a 32-bit size and the text, or null.
  const char* const* abort_message = nullptr;
};

constinit Crash crash;

std::uint64_t Register(int index) { return crash.machine.gregs[index]; }

constexpr char kMarkFile[] = "last-run-crashed";

// The steps

/// So that what the report reads of them stands still.
void StopTheOthers() { StopOtherThreads(kWaitForThreads); }

void BeginReport() {
  alignas(Report) static std::byte storage[sizeof(Report)];
  const Report* report = new (storage) Report("crash");
  if (!*report) return;
  crash.report = report;
  // A child forked from the program reports its own crash, but the program has not crashed.
  if (getpid() == Settings::Instance().starting_process) CreateFresh(report->DumpFolder(), SafeText(kMarkFile));
}

/// The text without its line feeds at the end; empty when there is none.
std::string_view AbortMessage() {
  const char* const record = crash.abort_message ? *crash.abort_message : nullptr;
  if (!record) return {};
  std::uint32_t size;
  std::memcpy(&size, record, sizeof size);
  if (size <= sizeof size) return {};
  std::string_view text(record + sizeof size, strnlen(record + sizeof size, size - sizeof size));
  while (text.ends_with('\n')) text.remove_suffix(1);
  return text;
}

void DescribeCause() {
  crash.report->WriteLine("signal: SIG", sigabbrev_np(crash.signal.si_signo));
  // The kernel sends the signals of limits, and some faults, as itself (SI_KERNEL): those carry no address.
  const bool is_from_processor = crash.signal.si_code > 0 && crash.signal.si_code != SI_KERNEL;
  if (is_from_processor)
    crash.report->WriteLine("address: ", Hex{reinterpret_cast<std::uintptr_t>(crash.signal.si_addr)});
  if (const std::string* what = crash.uncaught_exception) crash.report->WriteLine("exception: ", Escaped{*what});
  if (const std::string_view message = AbortMessage(); !message.empty())
    crash.report->WriteLine("abort message: ", Escaped{message});
}

void WriteAnnotations() { crash.report->Write(Settings::Instance().AnnotationTextForCrash()); }

void WriteRegisters() {
  crash.report->WriteLine("\n[registers]");
  for (const auto& [name, index] : kRegisters) crash.report->WriteLine(name, ": ", Hex{Register(index)});
}

void WriteStack() { crash.report->WriteStack(Register(REG_RIP)); }

void DumpStackMemory() {
  if (!Settings::Instance().dumps_memory) return;
  const platform::Descriptor file = crash.report->NewAttachment("stack.bin");
  const std::uintptr_t start = Register(REG_RSP) / kPageSize * kPageSize;
  for (std::size_t offset = 0; offset < kMaxDumpedStack; offset += kPageSize) {
    // The kernel refuses a page that is not there, where reading it ourselves would fault. It leaves a hole.
    syscall(SYS_pwrite64, file.Get(), start + offset, kPageSize, offset);
  }
}

void AskHostForFiles() {
  if (const FaultBayCrashCallback callback = Settings::Instance().crash_callback) callback();
}

/// Also when the host's step faulted or ran out of time before it named the log.
void AttachTheLog() { crash.report->AttachLog(); }

void FinishReport() { crash.report->Finish(kCrashExtension); }

constexpr void (*kSteps[])() = {StopTheOthers, BeginReport,     DescribeCause,   WriteAnnotations, WriteRegisters,
                                WriteStack,    DumpStackMemory, AskHostForFiles, AttachTheLog,     FinishReport};
/// The steps after it need the report.
constexpr std::size_t kBeginReportStep = 1;

// The handler

std::optional<timer_t> NewWatchdog() {
  sigevent event = {};
  event.sigev_notify = SIGEV_THREAD_ID;
  event.sigev_signo = SIGABRT;
  event._sigev_un._tid = gettid();
  timer_t timer;
  if (timer_create(CLOCK_MONOTONIC, &event, &timer) != 0) return std::nullopt;
  return timer;
}

void RestartWatchdog() {
  const itimerspec limit = {.it_interval = {}, .it_value = {.tv_sec = kSecondsForAStep, .tv_nsec = 0}};
  if (crash.watchdog) timer_settime(*crash.watchdog, 0, &limit, nullptr);
}

/// So that a process that crossed its own limit can still write the report, as far as the hard limit allows.
void LiftTheFileSizeLimit() {
  rlimit limit = {};
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_FSIZE, &limit);
}

/// The address sanitizer would ask the C library for the thread's stack before each call that does not return, which
/// takes a lock that the code that the signal interrupted may hold.
#define HALVO_NO_STACK_CLEANUP_BY_ADDRESS_SANITIZER __attribute__((no_sanitize("address")))

[[noreturn]] HALVO_NO_STACK_CLEANUP_BY_ADDRESS_SANITIZER void DieOf(int signal) {
  WithdrawTheStandIn();
  struct sigaction fallback = {};
  fallback.sa_handler = SIG_DFL;
  SetAction(signal, &fallback, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  std::raise(signal);
  _exit(128 + signal);
}

HALVO_NO_STACK_CLEANUP_BY_ADDRESS_SANITIZER void OnFatalSignal(int, siginfo_t* signal, void* context) {
  if (pid_t first = 0; crash.thread.compare_exchange_strong(first, gettid())) {
    crash.signal = *signal;
    crash.machine = static_cast<const ucontext_t*>(context)->uc_mcontext;
    crash.watchdog = NewWatchdog();
    LiftTheFileSizeLimit();
  } else if (first != gettid()) {
    StandStill();  // The thread that came first will end the process.
  } else if (crash.report) {
    // A step met this signal, or the watchdog's: what it was writing is cut short.
    if (signal->si_signo == SIGABRT && signal->si_code == SI_TIMER) {
      crash.report->NoteCutShort("the crash handler ran out of time as it wrote it");
    } else {
      crash.report->NoteCutShort(
          SafeText("the crash handler met SIG", sigabbrev_np(signal->si_signo), " as it wrote it"));
    }
  }

  for (std::size_t step; (step = crash.next_step++) < std::size(kSteps);) {
    if (step > kBeginReportStep && !crash.report) break;
    RestartWatchdog();
    kSteps[step]();
  }
  DieOf(crash.signal.si_signo);
}

/// The signal that follows says only "abort".
void NoteUncaughtException() {
  try {
    if (const std::exception_ptr thrown = std::current_exception()) std::rethrow_exception(thrown);
  } catch (const std::exception& exception) {
    crash.uncaught_exception = new std::string(exception.what());
  } catch (...) {
    crash.uncaught_exception = new std::string("not a std::exception");
  }
}

}  // namespace

void InstallCrashHandler() {
  Settings::Instance();  // It allocates, so not in the handler.
  crash.abort_message = static_cast<const char* const*>(dlvsym(RTLD_DEFAULT, "__abort_msg", "GLIBC_PRIVATE"));
  GiveThreadAHandlerStack();
  InstallThreadStop();

  struct sigaction action = {};
  action.sa_sigaction = OnFatalSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  sigfillset(&action.sa_mask);
  for (const int signal : kSignalsOfTheThread) sigdelset(&action.sa_mask, signal);
  // Whoever restores a default later, such as the interpreter or a script, restores it with a report.
  int all[std::size(kSignalsOfTheThread) + std::size(kSignalsFromOutside)];
  std::copy(std::begin(kSignalsFromOutside), std::end(kSignalsFromOutside),
            std::copy(std::begin(kSignalsOfTheThread), std::end(kSignalsOfTheThread), all));
  StandInForTheDefault(action, all);
  for (const int signal : kSignalsOfTheThread) SetAction(signal, &action, nullptr);
  for (const int signal : kSignalsFromOutside) {
    struct sigaction current = {};
    if (SetAction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) SetAction(signal, &action, nullptr);
  }

  static const std::terminate_handler previous = std::set_terminate([] {
    NoteUncaughtException();
    previous();
  });
}

bool TakeCrashMark() {
  const platform::Descriptor folder(
      open(Settings::Instance().dump_directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  return folder && unlinkat(folder.Get(), kMarkFile, 0) == 0;
}

const Report* CurrentCrashReport() { return crash.thread == gettid() ? crash.report : nullptr; }

int NewCrashAttachment(const char* name) {
  const Report* const report = CurrentCrashReport();
  const platform::Descriptor file = report ? report->NewAttachment(name) : platform::Descriptor();
  return file ? fcntl(file.Get(), F_DUPFD_CLOEXEC, 0) : -1;
}

}  // namespace halvo::crash
