#include "platform/libraries.h"

#include <dlfcn.h>
#include <strings.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#include "failure.h"
#include "platform/paths.h"

using namespace halvo::platform;
using std::filesystem::path;

namespace {

std::vector<path> SearchDirectories() {
  std::error_code ignored;
  std::vector<path> directories = {std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path()};
  const char* variable = std::getenv("PATH");
  std::istringstream entries(variable ? variable : "");
  for (std::string entry; std::getline(entries, entry, ':');) directories.push_back(entry);
  std::erase_if(directories, [](const path& directory) { return !directory.is_absolute(); });
  return directories;
}

/// The system libraries that programs know by their Windows names.
const char* SystemLibrary(const path& name) {
  struct Alias {
    const char* windows;
    const char* system;
  };
  static constexpr Alias kAliases[] = {{"opengl32", "libGL.so.1"}, {"libGLESv2", "libGLESv2.so.2"}};
  if (name.has_parent_path()) return nullptr;
  for (const Alias& alias : kAliases) {
    if (strcasecmp(name.stem().c_str(), alias.windows) == 0 && strcasecmp(name.extension().c_str(), ".dll") == 0) {
      return alias.system;
    }
  }
  return nullptr;
}

/// The file's name without a library's extension.
std::string Stem(const path& name) {
  const bool has_extension = strcasecmp(name.extension().c_str(), ".dll") == 0 || name.extension() == ".so";
  return has_extension ? name.stem() : name.filename();
}

}  // namespace

HMODULE LoadLibraryA(const char* name) {
  const path wanted = HostPath(name);
  if (const char* system = SystemLibrary(wanted)) {
    if (void* library = dlopen(system, RTLD_NOW | RTLD_LOCAL)) return static_cast<HMODULE>(library);
    return Fail<HMODULE>(ERROR_MOD_NOT_FOUND, nullptr);
  }
  const std::string stem = Stem(wanted);
  for (const path& directory : SearchDirectories()) {
    for (const std::string& file : {"lib" + stem + ".so", stem + ".so"}) {
      const path candidate = directory / wanted.parent_path() / file;  // A full path replaces the directory.
      if (void* library = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL)) return static_cast<HMODULE>(library);
    }
  }
  return Fail<HMODULE>(ERROR_MOD_NOT_FOUND, nullptr);
}

void* GetProcAddress(HMODULE module, const char* name) {
  if (!module) return Fail<void*>(ERROR_INVALID_HANDLE, nullptr);
  void* const address = dlsym(module, name);
  void* asked = nullptr;
  void* owner = nullptr;
  Dl_info ignored;
  const bool is_own = address && dlinfo(module, RTLD_DI_LINKMAP, &asked) == 0 &&
                      dladdr1(address, &ignored, &owner, RTLD_DL_LINKMAP) != 0 && owner == asked;
  return is_own ? address : Fail<void*>(ERROR_PROC_NOT_FOUND, nullptr);
}
