// The record of the interface that the current context speaks.
#include "hvgl/current_interface.h"

#include <cstddef>

namespace halvo::gl {

// Holds the process-wide record of interface, version, profile and system, all empty at start, and
// turns its enum values into names by using them as indices into lists, so each list must follow
// its enum's order.
GLInterface CurrentInterface = GLInterface::None;
std::uint32_t CurrentVersion = 0;
GLProfile CurrentProfile = GLProfile::None;
GLSystem CurrentSystem = GLSystem::None;
std::uint32_t CurrentSystemVersion = 0;

namespace {

template <class Enum, std::size_t N>
const char* NameOf(Enum value, const char* const (&names)[N]) {
  // The unsigned cast turns a negative value into a huge index, so one comparison catches both
  // ends: index 4 of the four interface names gives "None".
  const auto index = static_cast<std::uint32_t>(value);
  return index < N ? names[index] : "None";
}

}  // namespace

const char* GetInterfaceName(GLInterface value) { return NameOf(value, {"None", "GL", "GLES", "WebGL"}); }

const char* GetProfileName(GLProfile value) { return NameOf(value, {"None", "Core", "Compat"}); }

const char* GetSystemName(GLSystem value) {
  return NameOf(value, {"None", "WGL", "EGL", "EAGL", "GLX", "NSGL", "WebGL"});
}

}  // namespace halvo::gl
