// Turning a freshly current context into a usable layer.
#include "hvgl/interface.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "formats/tables.h"
#include "gl_constants.h"
#include "hvgl/bugs.h"
#include "hvgl/caps.h"
#include "hvgl/entry_points.h"
#include "hvgl/extensions.h"
#include "hvlogbase/log.h"

namespace halvo::gl {

namespace {

using namespace glenum;

// Same scale as ParseGLVersion, major * 100 + minor * 10, so this is 3.2.
constexpr std::uint32_t kCoreProfileVersion = 320;

using Dispatcher = void (*)(const std::string&, ProcAddressGetter);

// Gives null for None, which WalkExtensions would call unchecked: the walk must follow a loader
// that has set CurrentInterface.
Dispatcher DispatcherOf(GLInterface interface) {
  switch (interface) {
    case GLInterface::GL: return OnGLExtension;
    case GLInterface::GLES: return OnGLESExtension;
    case GLInterface::WebGL: return OnWebGLExtension;
    case GLInterface::None: break;
  }
  return nullptr;
}

/// Hands each name of a space-separated list over; a tab right after a name belongs to it.
void WalkExtensionString(const char* list, Dispatcher dispatch, ProcAddressGetter getter) {
  if (!list) return;
  const char* position = list;
  while (*position) {
    const char* end = std::strchr(position, ' ');
    if (!end) end = position + std::strlen(position);
    // Reached only when the list opens with a space, since separators are skipped after each name;
    // the walk then hands nothing over.
    if (end == position) return;
    dispatch(std::string(position, end), getter);
    position = end;
    while (*position == ' ' || *position == '\t') ++position;
  }
}

void WalkExtensions(ProcAddressGetter getter) {
  const Dispatcher dispatch = DispatcherOf(CurrentInterface);
  if (CurrentProfile == GLProfile::Core) {
    GLint count = 0;
    // Without GetIntegerv the count stays 0 and no name is handed over.
    if (GetIntegerv) GetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint index = 0; index < count && GetStringi; ++index) {
      const auto* name = reinterpret_cast<const char*>(GetStringi(GL_EXTENSIONS, static_cast<GLuint>(index)));
      if (name) dispatch(name, getter);
    }
    return;
  }
  // A core profile refuses GL_EXTENSIONS here, hence the indexed walk above; other contexts give
  // one string.
  if (GetString) WalkExtensionString(reinterpret_cast<const char*>(GetString(GL_EXTENSIONS)), dispatch, getter);
}

// The version comes from the context, not from the caller, and can be read only once the table
// holds GetString. A version of 0 counts as failure, after CurrentInterface is already set.
bool LoadDesktop() {
  if (!LoadGLInterfaces()) return false;
  CurrentInterface = GLInterface::GL;
  CurrentVersion = GetString ? ParseGLVersion(reinterpret_cast<const char*>(GetString(GL_VERSION))) : 0;
  if (CurrentVersion == 0) return false;
  if (CurrentVersion < kCoreProfileVersion) {
    CurrentProfile = GLProfile::Compat;
    log::LogWarning(LogChannel, "OpenGL Version %d is too low, try to update your driver", CurrentVersion);
  }
  return true;
}

// Rounds the request down to a table's version and records that: 310 gives 300, and anything below
// 200, 0 included, gives 100.
bool LoadES(std::uint32_t requested) {
  CurrentProfile = GLProfile::None;
  if (requested >= 300) {
    if (!LoadGLES3Interfaces()) return false;
    CurrentVersion = 300;
  } else if (requested >= 200) {
    if (!LoadGLES2Interfaces()) return false;
    CurrentVersion = 200;
  } else {
    if (!LoadGLES1Interfaces()) return false;
    CurrentVersion = 100;
  }
  CurrentInterface = GLInterface::GLES;
  return true;
}

// WebGL 2 runs on the ES 3 table and WebGL 1 on the ES 2 one, but the recorded version is WebGL's
// own, 200 or 100.
bool LoadWebGL(std::uint32_t requested) {
  CurrentProfile = GLProfile::None;
  const bool second = requested >= 200;
  if (!(second ? LoadGLES3Interfaces() : LoadGLES2Interfaces())) return false;
  CurrentInterface = GLInterface::WebGL;
  CurrentVersion = second ? 200 : 100;
  CurrentSystem = GLSystem::WebGL;
  CurrentSystemVersion = CurrentVersion;
  return true;
}

}  // namespace

void ClearInterfaceState() {
  ResetInterfaces();
  CurrentInterface = GLInterface::None;
  CurrentVersion = 0;
  CurrentSystem = GLSystem::None;
  CurrentSystemVersion = 0;
  CurrentProfile = GLProfile::None;
}

// "4.6.0" gives 4 * 100 + 6 * 10 = 460. Only one minor digit counts, "4" alone gives 400, and text
// that does not start with a number gives 0.
std::uint32_t ParseGLVersion(const char* text) {
  char* end = nullptr;
  const long major = std::strtol(text, &end, 10);
  if (end == text) return 0;
  if (*end == '.') ++end;
  const long minor = *end >= '0' && *end <= '9' ? *end - '0' : 0;
  return static_cast<std::uint32_t>(major * 100 + minor * 10);
}

bool InitInterfaces(GLInterface interface, std::uint32_t version, ProcAddressGetter getter) {
  // Cleared on every path, so neither a failed load nor None leaves old capabilities behind.
  std::memset(&Caps, 0, sizeof Caps);
  bool loaded = false;
  switch (interface) {
    case GLInterface::None: ClearInterfaceState(); return true;
    case GLInterface::GL: loaded = LoadDesktop(); break;
    case GLInterface::GLES: loaded = LoadES(version); break;
    case GLInterface::WebGL: loaded = LoadWebGL(version); break;
  }
  if (!loaded) {
    // A loader may fail with part of the state set, so all of it goes back to None.
    ClearInterfaceState();
    return false;
  }
  // Needs the loader's results: the interface picks the dispatcher, and the names are read through
  // the loaded entry points.
  if (getter) WalkExtensions(getter);
  InitFormatTables();
  DetectBugs();
  return true;
}

}  // namespace halvo::gl
