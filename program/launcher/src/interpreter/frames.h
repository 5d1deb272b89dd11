// Script stacks.
#pragma once

#include <cstdint>
#include <string>

#include "binding/handles.h"

struct _PyInterpreterFrame;

namespace halvo::python {

/// Walks a thread's script frames from the innermost outwards.
///
/// It reads the interpreter's own records, whereas the public calls make an object of each frame. So it neither
/// allocates nor locks, which suits a crash handler; only `Describe` does.
class FrameCursor {
 public:
  explicit FrameCursor(const PyThreadState* thread);

  explicit operator bool() const { return frame_ != nullptr; }
  FrameCursor& operator++();

  /// Both are borrowed strings.
  PyObject* FileName() const;
  PyObject* FunctionName() const;
  int Line() const;

  /// "File 'x.py', line 3 ,in 'f'"
  std::string Describe() const;

 private:
  void SkipUnstarted();

  _PyInterpreterFrame* frame_;
};

/// What `WriteStack` wrote: all of the stack's `size` bytes, or the first `kept` of them, when a write failed with
/// `error` (an errno value).
struct StackWritten {
  std::uint64_t size = 0;
  std::uint64_t kept = 0;
  int error = 0;

  bool IsWhole() const { return error == 0; }
};

/// Writes "x.py(3): f" and a line feed for each frame, innermost first, through a buffer, with the names escaped so
/// that no name can end a line or move the number (docs/network.md gives the rule). Of a very deep stack it writes the
/// innermost 10,000 frames and then a line such as "990000 outer frames left out". Safe in a signal handler, and quick:
/// the thread has to stand still.
StackWritten WriteStack(const PyThreadState* thread, int descriptor);

/// Whether a thread is running script code, or has called native code from a script.
bool HasFrames(const PyThreadState* thread);

}  // namespace halvo::python
