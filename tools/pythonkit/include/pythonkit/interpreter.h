// The embedded interpreter of tests, test programs and benchmarks. Paths are in the host's form; every failure throws.
#pragma once

#include <string>
#include <vector>

namespace halvo::pythonkit {

/// The system Python's folders of pure-Python and of extension modules.
std::string StandardLibrary();
std::string ExtensionModules();

struct InterpreterSettings {
  /// Where imports look. The default is the build's bin/ (where the built modules are, as a user who packs with them
  /// puts it on PYTHONPATH), then the standard library and its extension modules.
  std::vector<std::string> search_path = DefaultSearchPath();
  /// False stops after the core, so that a program can put an importer in place before the interpreter imports its
  /// first module from outside; it then calls `_Py_InitializeMain` itself.
  bool complete = true;

  static std::vector<std::string> DefaultSearchPath();
};

/// Starts this process's interpreter, isolated from the environment and the user's site, in UTF-8 mode and with the
/// system Python as its executable. Under a sanitizer it allocates with malloc, since the sanitizers cannot see into
/// Python's own arenas. Throws std::runtime_error when it does not start. Call it once, from one thread; ending the
/// interpreter (`Py_FinalizeEx`) is the caller's.
void StartInterpreter(const InterpreterSettings& settings = {});

}  // namespace halvo::pythonkit
