// usage: import_probe ARCHIVE STATEMENTS
//
// Starts an interpreter whose pure-Python modules, the standard library's included, can come only from the hpk archive
// ARCHIVE (its path without ".hpk"), and runs the statements. The importer is in place before the interpreter imports
// its first module from outside, so that those come from the archive too. Exits with 1 when anything fails.

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

#include "binding/handles.h"
#include "hvfilesystem/file_system.h"
#include "hvio3/file_system.h"
#include "pyhvio3/importer.h"

namespace {

constexpr char kDevice[] = "lib";

bool Succeeded(const PyStatus& status) { return !PyStatus_Exception(status); }

std::string OwnDirectory() {
  char path[PATH_MAX + 1] = {};
  const ssize_t size = readlink("/proc/self/exe", path, PATH_MAX);
  const std::string program(path, size > 0 ? size : 0);
  return program.substr(0, program.rfind('/'));
}

bool MountArchive(const char* archive) {
  halvo::filesystem::HVFileSystemConfig config;
  config.loaders.emplace_back("os", "hpk", archive, 0, false);
  return halvo::hvio3::SetupFileDevice(kDevice, config) != nullptr;
}

bool Append(PyConfig& config, const std::string& directory) {
  wchar_t* const wide = Py_DecodeLocale(directory.c_str(), nullptr);
  const bool appended = wide && Succeeded(PyWideStringList_Append(&config.module_search_paths, wide));
  PyMem_RawFree(wide);
  return appended;
}

/// Extension modules only, and this program's folder for hvio3.
bool InitializeCore() {
  PyPreConfig preconfig;
  PyPreConfig_InitIsolatedConfig(&preconfig);
  preconfig.utf8_mode = 1;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  preconfig.allocator = PYMEM_ALLOCATOR_MALLOC;
#endif
  if (!Succeeded(Py_PreInitialize(&preconfig))) return false;

  PyConfig config;
  PyConfig_InitIsolatedConfig(&config);
  config.module_search_paths_set = 1;
  config._init_main = 0;
  const bool is_set = Append(config, HALVO_PYTHON_EXTENSIONS) && Append(config, OwnDirectory()) &&
                      Succeeded(PyConfig_SetBytesString(&config, &config.executable, HALVO_PYTHON_EXECUTABLE));
  const bool started = is_set && Succeeded(Py_InitializeFromConfig(&config));
  PyConfig_Clear(&config);
  return started;
}

}  // namespace

int main(int count, char** arguments) {
  if (count != 3) {
    std::fputs("usage: import_probe ARCHIVE STATEMENTS\n", stderr);
    return 2;
  }
  if (!MountArchive(arguments[1]) || !InitializeCore()) return 1;
  if (!halvo::hvio3::InitPythonImporter("lib:/") || !Succeeded(_Py_InitializeMain())) {
    PyErr_Print();
    return 1;
  }
  const bool ran = PyRun_SimpleString(arguments[2]) == 0;
  return Py_FinalizeEx() == 0 && ran ? 0 : 1;
}
