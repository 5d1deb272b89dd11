#pragma once

#include <signal.h>

#include <span>

namespace halvo::crash {

// The library takes the place of the C library's `pthread_sigmask`, `sigprocmask`, `sigaction` and of the older calls
// over them (`signal`, `bsd_signal`, `sysv_signal`, `sigset`), as it does for `pthread_create`. A fault that the
// processor raises on a thread that blocks its signal would kill the process on the spot, so these calls never block
// the signals of such faults (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGSYS): neither in a thread's mask nor in the
// mask that a handler runs with. Nor does a mask that blocks every signal block the one that stops threads for a
// report; a mask that names that signal among fewer does, so that a thread can wait for it.

/// `sigaction` as any other caller reaches it: through a sanitizer's stand-in, where there is one.
int SetAction(int signal, const struct sigaction* action, struct sigaction* previous);

/// From now on, whoever gives one of `signals` its default action installs `action` in its place, and whoever asks
/// for the action of one of them that has `action` is told that it has the default. `action` must end the process
/// with its signal, as the default would. Its mask is kept as it is given.
void StandInForTheDefault(const struct sigaction& action, std::span<const int> signals);

/// For the end of the process: defaults are defaults again. Safe in a signal handler.
void WithdrawTheStandIn();

/// From now on the kernel holds `ours` for `signal`, whatever the program sets: what it sets, or had set, is kept
/// aside, and asking gives that.
void TakeOver(int signal, const struct sigaction& ours);

/// What the program's own action for a signal that the library took over would do: nothing when it ignores the
/// signal, the end of the process for the default, or a call of its handler. For the library's handler of the signal,
/// with what the kernel gave it.
void DoTheProgramsAction(int signal, siginfo_t* info, void* context);

}  // namespace halvo::crash
