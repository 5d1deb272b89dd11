/*
 * Starts a program with pipes for its input and output and a file in memory for its errors, then
 * collects how it ended. What is read gathers in unread_, from which ReadLine takes lines and Wait
 * takes the rest. A nonzero id_ marks a child that has not been reaped; Wait clears it, and the
 * destructor kills only while it is set.
 */
#include "testkit/process.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "testkit/files.h"

namespace halvo::testkit {
namespace {

constexpr int kCannotStart = 127;

int Check(long result, const char* what) {
  if (result < 0) throw std::system_error(errno, std::generic_category(), what);
  return static_cast<int>(result);
}

// Names in the command's map replace or drop inherited entries: with {"A", "2"} and {"B",
// nothing}, an inherited A=1 and B=1 become just A=2.
std::vector<std::string> EnvironmentFor(const Command& command) {
  std::vector<std::string> variables;
  for (char** entry = environ; *entry; ++entry) {
    const std::string variable = *entry;
    if (!command.environment.contains(variable.substr(0, variable.find('=')))) variables.push_back(variable);
  }
  for (const auto& [name, value] : command.environment) {
    if (value) variables.push_back(name + '=' + *value);
  }
  return variables;
}

// The pointers borrow from `texts`, which must outlive them unchanged. The null at the end is what
// exec requires.
std::vector<char*> PointersTo(const std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (const std::string& text : texts) pointers.push_back(const_cast<char*>(text.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

Child::Child(const Command& command) {
  const std::vector<std::string> variables = EnvironmentFor(command);
  const std::vector<char*> environment = PointersTo(variables);
  const std::vector<char*> arguments = PointersTo(command.arguments);

  int input[2], output[2];
  // Close-on-exec keeps these ends out of other children; one that inherited a write end would
  // keep this child from seeing the end of its input. The copies that dup2 makes do not carry the
  // flag.
  Check(pipe2(input, O_CLOEXEC), "pipe");
  Check(pipe2(output, O_CLOEXEC), "pipe");
  // A file rather than a pipe, so that the child never waits for us to read it.
  errors_ = Check(memfd_create("errors", MFD_CLOEXEC), "memfd_create");

  id_ = Check(fork(), "fork");
  if (id_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    dup2(input[0], STDIN_FILENO);
    dup2(output[1], STDOUT_FILENO);
    dup2(errors_, STDERR_FILENO);
    if (command.directory.empty() || chdir(command.directory.c_str()) == 0) {
      execvpe(arguments[0], arguments.data(), environment.data());
    }
    // Reached when the folder or the program cannot be used. _exit skips the exit handlers and
    // buffers copied from the parent.
    _exit(kCannotStart);
  }
  close(input[0]);
  // While we held this end, reading the output would never come to an end.
  close(output[1]);
  input_ = input[1];
  output_ = output[0];
}

Child::~Child() {
  if (id_ != 0) {
    kill(id_, SIGKILL);
    TEMP_FAILURE_RETRY(waitpid(id_, nullptr, 0));
    // After Wait the input is closed already, and its number may belong to another file.
    close(input_);
  }
  close(output_);
  close(errors_);
}

void Child::Write(std::string_view input) {
  while (!input.empty()) {
    // A pipe may take only part of the input, so the rest is offered again.
    input.remove_prefix(Check(TEMP_FAILURE_RETRY(write(input_, input.data(), input.size())), "write"));
  }
}

bool Child::ReadMore() {
  char buffer[1 << 16];
  const int count = Check(TEMP_FAILURE_RETRY(read(output_, buffer, sizeof buffer)), "read");
  unread_.append(buffer, count);
  return count > 0;
}

std::optional<std::string> Child::ReadLine() {
  while (unread_.find('\n') == std::string::npos) {
    // A last line without a line feed is not given here; it stays in unread_ and reaches Wait's
    // output.
    if (!ReadMore()) return std::nullopt;
  }
  std::string line = unread_.substr(0, unread_.find('\n'));
  unread_.erase(0, line.size() + 1);
  return line;
}

Outcome Child::Wait() {
  // The input closes first, for a child that reads to its end. The output is drained before
  // waitpid, because a child blocked on a full pipe would never exit.
  close(input_);
  while (ReadMore()) continue;
  int status = 0;
  Check(TEMP_FAILURE_RETRY(waitpid(id_, &status, 0)), "waitpid");
  id_ = 0;
  return {.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1,
          .signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0,
          .output = std::move(unread_),
          .errors = ReadFile("/proc/self/fd/" + std::to_string(errors_))};
}

Outcome Child::Kill(int signal) {
  kill(id_, signal);
  return Wait();
}

Outcome Run(const Command& command) { return Child(command).Wait(); }

std::string OutputOf(const Command& command) {
  Outcome outcome = Run(command);
  if (!outcome.Succeeded()) {
    throw std::runtime_error(command.arguments[0] + " ended with code " + std::to_string(outcome.exit_code) +
                             ", signal " + std::to_string(outcome.signal) + ":\n" + outcome.errors);
  }
  return std::move(outcome.output);
}

Command Python(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {HALVO_PYTHON, "-B"});
  return {std::move(arguments)};
}

VirtualDisplay::VirtualDisplay()
    : server_({{"Xvfb", "-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset"}}) {
  // Xvfb writes its display number to descriptor 1 once it is ready, so this line also serves as
  // the wait; "99" gives ":99".
  const auto number = server_.ReadLine();
  if (!number) throw std::runtime_error("Xvfb did not start:\n" + server_.Wait().errors);
  setenv("DISPLAY", (':' + *number).c_str(), 1);
}

VirtualDisplay::~VirtualDisplay() {
  unsetenv("DISPLAY");
  server_.Kill(SIGTERM);  // It removes its socket on the way out.
}

}  // namespace halvo::testkit
