// The GL object bindings of one context, kept so that clients can read them without asking GL.
//
// Each context of the context manager owns one record. It is written by the thread on which the context is current
// (the read-back and the bind hooks) and, when GL objects are deleted, by other threads that forget the deleted
// names: the binding fields are therefore read and written through relaxed atomic operations (`Binding`).
#pragma once

#include <atomic>
#include <cstdint>

#include "hvgl/export.h"

namespace halvo::gl {

/// What GL records for one vertex attribute array.
struct GLVertexAttribRecord {
  std::uint32_t buffer;  ///< The array-buffer binding at the time of the pointer call.
  std::int32_t size;
  std::uint32_t type;
  bool normalized;
  std::int64_t stride;
  const void* pointer;
};

/// What the hooks kept of one vertex array while another is bound.
struct GLVertexArraySlot;

struct HVGL_API GLStatesCache {
  std::uint32_t reserved;
  std::uint32_t unit_count;       ///< GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS: every unit that ActiveTexture takes
  std::uint32_t attribute_count;  ///< GL_MAX_VERTEX_ATTRIBS; 0 without the vertex-attribute entry points.
  std::uint32_t read_framebuffer;
  std::uint32_t draw_framebuffer;
  std::uint32_t renderbuffer;
  std::uint32_t array_buffer;
  std::uint32_t uniform_buffer;
  std::uint32_t element_array_buffer;
  std::uint32_t pixel_pack_buffer;
  std::uint32_t pixel_unpack_buffer;
  std::uint32_t draw_indirect_buffer;
  std::uint32_t active_texture;  ///< GL_TEXTURE0 + the active unit.
  std::uint32_t* textures_2d;    ///< Each of the four has `unit_count` entries.
  std::uint32_t* textures_3d;
  std::uint32_t* textures_2d_array;
  std::uint32_t* textures_cube_map;
  std::uint32_t program;
  bool* attribute_enabled;            ///< `attribute_count` entries, as the next two.
  std::uint32_t* attribute_divisors;  ///< Null without the VertexAttribDivisor entry point.
  GLVertexAttribRecord* attribute_pointers;
  std::uint32_t vertex_array;
  std::uint64_t enabled_mask;  ///< Bit (i mod 64) for each enabled attribute i, as of the last read-back.
  /// The element-array binding and attribute state of vertex arrays that were bound before, so that binding one back
  /// asks GL nothing. Null without vertex arrays. Only the thread on which the context is current uses them.
  GLVertexArraySlot* vertex_array_slots;
  /// Set by any thread that forgets buffers, whose names the kept arrays may hold: the next bind drops them all.
  std::uint32_t vertex_arrays_stale;

  /// Gives the record arrays of its own for its counts, zero-filled; the arrays it held before are not freed (a
  /// copied record shares its source's until then).
  void Allocate();
  /// Frees every array and nulls its pointer.
  void Release();
};

/// A binding field of a cache, for any thread.
inline std::atomic_ref<std::uint32_t> Binding(std::uint32_t& field) { return std::atomic_ref<std::uint32_t>(field); }

/// Whether the bind hooks are installed.
HVGL_API bool IsHookBindAPIEnable();

// What the context manager does with the caches. The bind hooks find the calling thread's cache through the
// thread's record, and reach the caches of every context through the registered directory.

/// Replaces the calling thread's record of its current context; id 0 removes it.
HVGL_API void SetCurrentThreadContext(unsigned id, GLStatesCache* cache);
/// The calling thread's current context, 0 without one.
HVGL_API unsigned CurrentThreadContext();
/// The cache of the calling thread's current context, null without one.
HVGL_API GLStatesCache* CurrentThreadContextStatesCache();

/// Reads the bindings of the calling thread's current context back from GL into its cache. Does nothing without a
/// cache or while the table has no query entry points.
HVGL_API void SyncStatesCache();

/// The owner of every context's cache.
class HVGL_API StatesCacheDirectory {
 public:
  using Visitor = void (*)(GLStatesCache& cache, const void* context);
  /// Calls `visit` with each context's cache, under the owner's lock.
  virtual void ForEachStatesCache(Visitor visit, const void* context) = 0;

 protected:
  ~StatesCacheDirectory() = default;
};

/// The directory that deletions reach; null (the start) confines them to the calling thread's cache. Gives the
/// directory it replaces.
HVGL_API StatesCacheDirectory* SetStatesCacheDirectory(StatesCacheDirectory* directory);

/// Forget deleted names: every cached binding equal to one of the names becomes 0. All reach every context's cache
/// except framebuffers and vertex arrays, which are not shared between contexts: another context may have its own
/// object of that name bound, so they are forgotten in the calling thread's cache only.
HVGL_API void ForgetBuffers(int count, const unsigned* names);
HVGL_API void ForgetTextures(int count, const unsigned* names);
HVGL_API void ForgetRenderbuffers(int count, const unsigned* names);
HVGL_API void ForgetVertexArrays(int count, const unsigned* names);
HVGL_API void ForgetProgram(unsigned program);
HVGL_API void ForgetFramebuffers(int count, const unsigned* names);

}  // namespace halvo::gl
