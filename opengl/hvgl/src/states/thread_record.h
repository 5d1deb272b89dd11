// The context that is current on the calling thread, which every hook asks for.
#pragma once

#include <cstdint>

#include "hvgl/entry_points.h"

namespace halvo::gl {

struct GLStatesCache;

namespace internal {

/// The native context that was current when the record was made, and how to ask for the current one: a renderer may
/// make another context current without the manager, and the hooks must then leave this context's cache alone.
struct ThreadRecord {
  unsigned id = 0;
  GLStatesCache* cache = nullptr;
  const void* native = nullptr;
  const void* (*current_native)() = nullptr;  ///< Null when neither WGL nor EGL had a context current.

  /// The cache, while the record's native context is still the current one.
  GLStatesCache* LiveCache() const { return current_native && current_native() != native ? nullptr : cache; }
};

/// In the static thread-local block, so that a hook reaches it without a call. That block has room for a record this
/// small also when the library is loaded late.
extern thread_local ThreadRecord current_thread __attribute__((tls_model("initial-exec")));

/// Reads the textures of units [first, first + count) back from GL, making each active with `activate` (the driver's
/// own entry point where the hooks are in); the active unit is left at the last one read.
void SyncTextureUnits(GLStatesCache& cache, std::uint32_t first, std::uint32_t count, PFNGLACTIVETEXTUREPROC activate);
/// Reads one attribute's state of the bound vertex array back, with its bit of the enabled mask.
void SyncAttribute(GLStatesCache& cache, std::uint32_t index);
/// Records that a hooked call changed the attribute, in some vertex array.
void NoteAttribute(std::uint32_t index);
/// Reads back what belongs to the bound vertex array: the element-array binding and the attributes' state, all of
/// them or those that hooked calls have changed anywhere.
void SyncVertexArrayState(GLStatesCache& cache, bool all_attributes);
/// After a hooked bind from vertex array `left` to `array`: keeps what the cache holds of `left`, and gives the cache
/// what was kept of `array`, or reads it back.
void SwitchVertexArray(GLStatesCache& cache, std::uint32_t left, std::uint32_t array);

}  // namespace internal
}  // namespace halvo::gl
