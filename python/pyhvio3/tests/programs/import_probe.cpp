// usage: import_probe ARCHIVE STATEMENTS
//
// Starts an interpreter whose pure-Python modules, the standard library's included, can come only from the hpk archive
// ARCHIVE (its path without ".hpk"), and runs the statements. The importer is in place before the interpreter imports
// its first module from outside, so that those come from the archive too. Exits with 1 when anything fails.

#include <Python.h>

#include <cstdio>
#include <exception>

#include "hvfilesystem/file_system.h"
#include "hvio3/file_system.h"
#include "pyhvio3/importer.h"
#include "pythonkit/interpreter.h"
#include "testkit/files.h"

namespace {

constexpr char kDevice[] = "lib";

bool MountArchive(const char* archive) {
  halvo::filesystem::HVFileSystemConfig config;
  config.loaders.emplace_back("os", "hpk", archive, 0, false);
  return halvo::hvio3::SetupFileDevice(kDevice, config) != nullptr;
}

/// Extension modules only, and the build's bin/ for hvio3.
void InitializeCore() {
  halvo::pythonkit::InterpreterSettings settings;
  settings.search_path = {halvo::pythonkit::ExtensionModules(), halvo::testkit::BuiltFile("")};
  settings.complete = false;
  halvo::pythonkit::StartInterpreter(settings);
}

}  // namespace

int main(int count, char** arguments) {
  if (count != 3) {
    std::fputs("usage: import_probe ARCHIVE STATEMENTS\n", stderr);
    return 2;
  }
  if (!MountArchive(arguments[1])) return 1;
  try {
    InitializeCore();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  if (!halvo::hvio3::InitPythonImporter("lib:/") || PyStatus_Exception(_Py_InitializeMain())) {
    PyErr_Print();
    return 1;
  }
  const bool ran = PyRun_SimpleString(arguments[2]) == 0;
  return Py_FinalizeEx() == 0 && ran ? 0 : 1;
}
