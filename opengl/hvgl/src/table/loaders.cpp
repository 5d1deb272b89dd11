// The four loaders that fill the entry-point table for a context that has just been made current.
#include <GL/glew.h>

#include <cstring>

#include "hvgl/entry_points.h"
#include "hvgl/loaders.h"
#include "hvgl/log_channel.h"
#include "hvlogbase/log.h"
#include "platform/errors.h"
#include "platform/libraries.h"
#include "table/entry_table.h"

namespace halvo::gl {
namespace {

constexpr const char* kDesktopLibrary = "opengl32.dll";
constexpr const char* kESLibrary = "libGLESv2.dll";

/// Fills the listed entries from the exports of the ES library, which stays loaded for the life of the process, so
/// that the addresses stay valid for as long as the table holds them.
bool LoadES(std::span<const unsigned short> list) {
  const HMODULE library = LoadLibraryA(kESLibrary);
  if (!library) {
    log::LogError(LogChannel, "LoadLibray %s failed, reason %d", kESLibrary, static_cast<int>(GetLastError()));
    return false;
  }
  for (const unsigned short index : list) {
    const table::EntrySlot& slot = table::kEntries[index];
    table::Store(slot, GetProcAddress(library, slot.gl_name));
  }
  return true;
}

}  // namespace

void table::Store(const EntrySlot& slot, void* address) {
  static_assert(sizeof(void*) == sizeof(void (*)()));
  std::memcpy(slot.variable, &address, sizeof address);
}

bool LoadGLInterfaces() {
  if (glewInit() != GLEW_OK) return false;
  // The library stays loaded: the layer's own window-system code links against it.
  const HMODULE library = LoadLibraryA(kDesktopLibrary);
  for (unsigned index = 0; index < table::kCoreCount; ++index) {
    const table::EntrySlot& slot = table::kEntries[index];
    table::Store(slot, library ? GetProcAddress(library, slot.gl_name) : nullptr);
  }
  table::CopyGlewPointers();
  return true;
}

bool LoadGLES1Interfaces() { return false; }

bool LoadGLES2Interfaces() { return LoadES(table::kGLES2); }

bool LoadGLES3Interfaces() { return LoadES(table::kGLES3); }

void ResetInterfaces() {
  for (unsigned index = 0; index < kEntryPointCount; ++index) table::Store(table::kEntries[index], nullptr);
}

}  // namespace halvo::gl
