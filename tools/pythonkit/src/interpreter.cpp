/*
 * Starts the embedded interpreter in two stages: pre-initialisation fixes the text encoding and
 * allocator, then a configuration supplies the search path and executable. The order is needed
 * because decoding the paths relies on the first stage. Each status Python returns goes through
 * one check that turns a failure into an exception.
 */
#include "pythonkit/interpreter.h"

#include <Python.h>

#include <stdexcept>

#include "testkit/files.h"

namespace halvo::pythonkit {
namespace {

void Check(const PyStatus& status, const char* step) {
  if (PyStatus_Exception(status)) {
    // An exit status counts as an exception too and carries no message, hence the fallback.
    throw std::runtime_error(std::string("the interpreter did not start: ") + step + ": " +
                             (status.err_msg ? status.err_msg : "no reason given"));
  }
}

void PreInitialize() {
  PyPreConfig preconfig;
  PyPreConfig_InitIsolatedConfig(&preconfig);
  preconfig.utf8_mode = 1;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  preconfig.allocator = PYMEM_ALLOCATOR_MALLOC;
#endif
  Check(Py_PreInitialize(&preconfig), "pre-initialising");
}

/// Owns a configuration, which holds strings of Python's allocator.
class Config {
 public:
  Config() { PyConfig_InitIsolatedConfig(&config_); }
  ~Config() { PyConfig_Clear(&config_); }
  // A copy would share the strings, and both destructors would free them.
  Config(const Config&) = delete;
  Config& operator=(const Config&) = delete;

  PyConfig* operator->() { return &config_; }
  PyConfig* Get() { return &config_; }

 private:
  PyConfig config_;
};

void SetSearchPath(Config& config, const std::vector<std::string>& directories) {
  // Tells Python to take the list as given rather than work out its own.
  config->module_search_paths_set = 1;
  for (const std::string& directory : directories) {
    wchar_t* const wide = Py_DecodeLocale(directory.c_str(), nullptr);
    if (!wide) throw std::runtime_error("cannot decode " + directory);
    const PyStatus status = PyWideStringList_Append(&config->module_search_paths, wide);
    // The append copies the string, so ours is freed at once, before the check, which may throw.
    PyMem_RawFree(wide);
    Check(status, "setting the search path");
  }
}

}  // namespace

std::string StandardLibrary() { return HALVO_PYTHON_STDLIB; }

std::string ExtensionModules() { return HALVO_PYTHON_EXTENSIONS; }

std::vector<std::string> InterpreterSettings::DefaultSearchPath() {
  return {testkit::BuiltFile(""), StandardLibrary(), ExtensionModules()};
}

void StartInterpreter(const InterpreterSettings& settings) {
  PreInitialize();
  Config config;
  SetSearchPath(config, settings.search_path);
  config->_init_main = settings.complete ? 1 : 0;
  Check(PyConfig_SetBytesString(config.Get(), &config->executable, HALVO_PYTHON_EXECUTABLE), "naming the executable");
  Check(Py_InitializeFromConfig(config.Get()), "initialising");
}

}  // namespace halvo::pythonkit
