// Child processes for tests and benchmarks.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvo::testkit {

struct Command {
  /// The program, looked up in PATH, and its arguments.
  std::vector<std::string> arguments;
  /// Where it starts; empty for the current directory.
  std::string directory = {};
  /// Changes to this process's environment; no value removes the variable.
  std::map<std::string, std::optional<std::string>> environment = {};
};

struct Outcome {
  int exit_code = -1;  ///< -1 when a signal ended the process.
  int signal = 0;
  std::string output;  ///< Standard output, less the lines that `Child::ReadLine` took.
  std::string errors;  ///< Standard error.

  bool Succeeded() const { return exit_code == 0; }
};

/// A running process with its standard streams in our hands. It is killed when this object, or the thread that made
/// it, goes away.
class Child {
 public:
  explicit Child(const Command& command);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  int Id() const { return id_; }
  void Write(std::string_view input);

  /// Waits for the next line of standard output and gives it without its line feed; nothing at the end.
  std::optional<std::string> ReadLine();

  /// Closes standard input and waits for the end. Call it, or `Kill`, once.
  Outcome Wait();
  Outcome Kill(int signal = 9);

 private:
  bool ReadMore();

  int id_ = 0;
  int input_ = -1;
  int output_ = -1;
  int errors_ = -1;
  std::string unread_;
};

Outcome Run(const Command& command);

/// Runs a command that has to succeed, and gives its standard output. Throws otherwise.
std::string OutputOf(const Command& command);

/// The command that runs the system's Python with these arguments, such as {"-c", script} or {path, argument}.
Command Python(std::vector<std::string> arguments);

/// An X server of its own. DISPLAY names it while this object lives.
class VirtualDisplay {
 public:
  VirtualDisplay();
  ~VirtualDisplay();

 private:
  Child server_;
};

}  // namespace halvo::testkit
