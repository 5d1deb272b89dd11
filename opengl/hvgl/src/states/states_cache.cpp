// The caches' arrays, the calling thread's record, the read-back from GL and the forgetting of deleted names.
#include "hvgl/states_cache.h"

#include <algorithm>
#include <atomic>
#include <span>

// Without Xlib, whose macros would meet our names.
#define EGL_NO_X11
#include <EGL/egl.h>

#include "gl_constants.h"
#include "hvgl/caps.h"
#include "hvgl/entry_points.h"
#include "platform/wgl.h"
#include "states/thread_record.h"

namespace halvo::gl {

thread_local internal::ThreadRecord internal::current_thread;
using internal::current_thread;

namespace {

using namespace glenum;

std::atomic<StatesCacheDirectory*> directory{nullptr};

const void* CurrentEGLContext() { return eglGetCurrentContext(); }
const void* CurrentWGLContext() { return wglGetCurrentContext(); }

template <class T>
T* ZeroedArray(std::uint32_t count) {
  return new T[count]();
}

template <class T>
void FreeArray(T*& array) {
  delete[] array;
  array = nullptr;
}

std::uint32_t Query(GLenum name) {
  GLint value = 0;
  GetIntegerv(name, &value);
  return static_cast<std::uint32_t>(value);
}

void Store(std::uint32_t& field, std::uint32_t value) { Binding(field).store(value, std::memory_order_relaxed); }

/// The buffer bindings of the targets that this context has. The hooks skip binds that would not change them, so
/// they must hold what GL holds: binds made before the hooks, or the fresh state of a cloned context, count.
void SyncBuffers(GLStatesCache& cache) {
  Store(cache.array_buffer, Query(GL_ARRAY_BUFFER_BINDING));
  Store(cache.element_array_buffer, Query(GL_ELEMENT_ARRAY_BUFFER_BINDING));
  const bool pbo = SupportPBO();
  Store(cache.pixel_pack_buffer, pbo ? Query(GL_PIXEL_PACK_BUFFER_BINDING) : 0);
  Store(cache.pixel_unpack_buffer, pbo ? Query(GL_PIXEL_UNPACK_BUFFER_BINDING) : 0);
  Store(cache.uniform_buffer, GetUniformBlockIndex ? Query(GL_UNIFORM_BUFFER_BINDING) : 0);
  Store(cache.draw_indirect_buffer, DrawArraysIndirect ? Query(GL_DRAW_INDIRECT_BUFFER_BINDING) : 0);
}

void SyncTextures(GLStatesCache& cache) {
  if (ActiveTexture) internal::SyncTextureUnits(cache, 0, cache.unit_count, ActiveTexture);
}

}  // namespace

void internal::SyncTextureUnits(GLStatesCache& cache, std::uint32_t first, std::uint32_t count,
                                PFNGLACTIVETEXTUREPROC activate) {
  const bool cube_maps = SupportCubeMap();
  const bool three_d = TexImage3D != nullptr;
  for (std::uint32_t unit = first; unit < cache.unit_count && unit - first < count; ++unit) {
    activate(GL_TEXTURE0 + unit);
    Store(cache.textures_2d[unit], Query(GL_TEXTURE_BINDING_2D));
    Store(cache.textures_cube_map[unit], cube_maps ? Query(GL_TEXTURE_BINDING_CUBE_MAP) : 0);
    Store(cache.textures_3d[unit], three_d ? Query(GL_TEXTURE_BINDING_3D) : 0);
    Store(cache.textures_2d_array[unit], three_d ? Query(GL_TEXTURE_BINDING_2D_ARRAY) : 0);
  }
}

void internal::SyncAttribute(GLStatesCache& cache, std::uint32_t i) {
  if (!GetVertexAttribiv || !GetVertexAttribPointerv || i >= cache.attribute_count) return;
  const auto attribute = [](std::uint32_t index, GLenum name) {
    GLint value = 0;
    GetVertexAttribiv(index, name, &value);
    return value;
  };
  cache.attribute_enabled[i] = attribute(i, GL_VERTEX_ATTRIB_ARRAY_ENABLED) == 1;
  const std::uint64_t bit = std::uint64_t{1} << (i % 64);
  cache.enabled_mask = cache.attribute_enabled[i] ? cache.enabled_mask | bit : cache.enabled_mask & ~bit;
  GLVertexAttribRecord& record = cache.attribute_pointers[i];
  Store(record.buffer, static_cast<std::uint32_t>(attribute(i, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING)));
  record.size = attribute(i, GL_VERTEX_ATTRIB_ARRAY_SIZE);
  record.stride = attribute(i, GL_VERTEX_ATTRIB_ARRAY_STRIDE);
  record.type = static_cast<std::uint32_t>(attribute(i, GL_VERTEX_ATTRIB_ARRAY_TYPE));
  record.normalized = attribute(i, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED) != 0;
  void* pointer = nullptr;
  GetVertexAttribPointerv(i, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
  record.pointer = pointer;
  if (VertexAttribDivisor && cache.attribute_divisors) {
    cache.attribute_divisors[i] = static_cast<std::uint32_t>(attribute(i, GL_VERTEX_ATTRIB_ARRAY_DIVISOR));
  }
}

namespace {

/// One past the highest attribute that a hooked call has changed in any vertex array. The attributes above it are
/// as the last full read-back found them in every array, so a vertex-array bind need not ask for them.
std::atomic<std::uint32_t> attributes_touched{0};

}  // namespace

void internal::NoteAttribute(std::uint32_t index) {
  const std::uint32_t wanted = index == UINT32_MAX ? index : index + 1;  // A read-back stops at the count anyway.
  std::uint32_t known = attributes_touched.load(std::memory_order_relaxed);
  while (wanted > known && !attributes_touched.compare_exchange_weak(known, wanted, std::memory_order_relaxed)) {
  }
}

void internal::SyncVertexArrayState(GLStatesCache& cache, bool all_attributes) {
  if (GetIntegerv) Store(cache.element_array_buffer, Query(GL_ELEMENT_ARRAY_BUFFER_BINDING));
  if (all_attributes) cache.enabled_mask = 0;
  const std::uint32_t count = all_attributes
                                  ? cache.attribute_count
                                  : std::min(cache.attribute_count, attributes_touched.load(std::memory_order_relaxed));
  for (std::uint32_t i = 0; i < count; ++i) SyncAttribute(cache, i);
}

/// What a vertex array held when another was bound in its place: its element-array binding, and the attributes
/// [0, attributes) of its state, which were all that hooked calls had changed anywhere by then.
struct GLVertexArraySlot {
  std::uint32_t name;
  bool kept;
  std::uint32_t element_array_buffer;
  std::uint32_t attributes;
  bool* enabled;  ///< Each of the three points into a block that the cache's first slot owns.
  std::uint32_t* divisors;
  GLVertexAttribRecord* pointers;
};

namespace {

/// Renderers switch between a handful of vertex arrays; an array whose slot another took is read back instead.
constexpr std::uint32_t kVertexArraySlots = 64;

GLVertexArraySlot& SlotOf(GLStatesCache& cache, std::uint32_t array) {
  return cache.vertex_array_slots[array % kVertexArraySlots];
}

void DropSlots(GLStatesCache& cache) {
  for (std::uint32_t i = 0; cache.vertex_array_slots && i < kVertexArraySlots; ++i) {
    cache.vertex_array_slots[i].kept = false;
  }
}

/// The buffer names of the records go through the atomic view, since other threads forget buffers in them.
void CopyAttributes(std::uint32_t count, const bool* enabled, const std::uint32_t* divisors,
                    const GLVertexAttribRecord* pointers, bool* enabled_to, std::uint32_t* divisors_to,
                    GLVertexAttribRecord* pointers_to) {
  for (std::uint32_t i = 0; i < count; ++i) {
    enabled_to[i] = enabled[i];
    if (divisors && divisors_to) divisors_to[i] = divisors[i];
    GLVertexAttribRecord& to = pointers_to[i];
    const GLVertexAttribRecord& from = pointers[i];
    Store(to.buffer, Binding(const_cast<std::uint32_t&>(from.buffer)).load(std::memory_order_relaxed));
    to.size = from.size;
    to.type = from.type;
    to.normalized = from.normalized;
    to.stride = from.stride;
    to.pointer = from.pointer;
  }
}

void Keep(GLStatesCache& cache, std::uint32_t array, std::uint32_t count) {
  GLVertexArraySlot& slot = SlotOf(cache, array);
  slot.name = array;
  slot.kept = true;
  slot.element_array_buffer = Binding(cache.element_array_buffer).load(std::memory_order_relaxed);
  slot.attributes = count;
  if (count == 0) return;  // Until an attribute call, the arrays differ in their element buffers alone.
  CopyAttributes(count, cache.attribute_enabled, cache.attribute_divisors, cache.attribute_pointers, slot.enabled,
                 slot.divisors, slot.pointers);
}

/// Gives false where nothing, or too little, was kept of the array.
bool Restore(GLStatesCache& cache, std::uint32_t array, std::uint32_t count) {
  const GLVertexArraySlot& slot = SlotOf(cache, array);
  if (!slot.kept || slot.name != array || slot.attributes != count) return false;
  Store(cache.element_array_buffer, slot.element_array_buffer);
  if (count == 0) return true;
  CopyAttributes(count, slot.enabled, slot.divisors, slot.pointers, cache.attribute_enabled, cache.attribute_divisors,
                 cache.attribute_pointers);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint64_t bit = std::uint64_t{1} << (i % 64);
    cache.enabled_mask = cache.attribute_enabled[i] ? cache.enabled_mask | bit : cache.enabled_mask & ~bit;
  }
  return true;
}

/// The slots of one cache, without vertex arrays none.
GLVertexArraySlot* NewVertexArraySlots(std::uint32_t attribute_count, bool divisors) {
  if (!BindVertexArray) return nullptr;
  auto* const slots = ZeroedArray<GLVertexArraySlot>(kVertexArraySlots);
  const std::uint32_t records = kVertexArraySlots * attribute_count;
  auto* const enabled = ZeroedArray<bool>(records);
  auto* const divisor_block = divisors ? ZeroedArray<std::uint32_t>(records) : nullptr;
  auto* const pointers = ZeroedArray<GLVertexAttribRecord>(records);
  for (std::uint32_t i = 0; i < kVertexArraySlots; ++i) {
    slots[i].enabled = enabled + i * attribute_count;
    slots[i].divisors = divisor_block ? divisor_block + i * attribute_count : nullptr;
    slots[i].pointers = pointers + i * attribute_count;
  }
  return slots;
}

}  // namespace

// What the cache holds is what GL holds for the bound array, as the hooks keep it; a deletion of buffers elsewhere may
// have forgotten names in it, and then nothing kept is trusted.
void internal::SwitchVertexArray(GLStatesCache& cache, std::uint32_t left, std::uint32_t array) {
  const std::uint32_t count = std::min(cache.attribute_count, attributes_touched.load(std::memory_order_relaxed));
  if (!cache.vertex_array_slots) return SyncVertexArrayState(cache, /*all_attributes=*/false);
  auto stale = Binding(cache.vertex_arrays_stale);
  if (stale.load(std::memory_order_relaxed) != 0) {
    stale.store(0, std::memory_order_relaxed);
    DropSlots(cache);
  } else if (left == array) {
    return;
  } else {
    Keep(cache, left, count);
  }
  if (!Restore(cache, array, count)) SyncVertexArrayState(cache, /*all_attributes=*/false);
}

namespace {

/// Sets to 0 each binding that holds one of the names.
class Forgetter {
 public:
  Forgetter(int count, const unsigned* names) : names_(names, names + std::max(count, 0)) {}

  bool Empty() const { return names_.empty(); }

  void operator()(std::uint32_t& field) const {
    auto binding = Binding(field);
    const std::uint32_t value = binding.load(std::memory_order_relaxed);
    if (value != 0 && std::find(names_.begin(), names_.end(), value) != names_.end()) {
      binding.store(0, std::memory_order_relaxed);
    }
  }

  void Each(std::uint32_t* array, std::uint32_t count) const {
    for (std::uint32_t i = 0; array && i < count; ++i) (*this)(array[i]);
  }

 private:
  std::span<const unsigned> names_;
};

/// Applies `forget` to the cache of every context, or only to the calling thread's without a directory.
template <void (*Forget)(GLStatesCache&, const Forgetter&)>
void ForgetEverywhere(int count, const unsigned* names) {
  const Forgetter forgetter(count, names);
  if (forgetter.Empty()) return;
  const auto visit = [](GLStatesCache& cache, const void* context) {
    Forget(cache, *static_cast<const Forgetter*>(context));
  };
  if (StatesCacheDirectory* const owner = directory.load(std::memory_order_acquire)) {
    owner->ForEachStatesCache(visit, &forgetter);
  } else if (current_thread.cache) {
    Forget(*current_thread.cache, forgetter);
  }
}

void ForgetBuffersIn(GLStatesCache& cache, const Forgetter& forget) {
  for (std::uint32_t* field : {&cache.array_buffer, &cache.uniform_buffer, &cache.element_array_buffer,
                               &cache.pixel_pack_buffer, &cache.pixel_unpack_buffer, &cache.draw_indirect_buffer}) {
    forget(*field);
  }
  for (std::uint32_t i = 0; cache.attribute_pointers && i < cache.attribute_count; ++i) {
    forget(cache.attribute_pointers[i].buffer);
  }
  Binding(cache.vertex_arrays_stale).store(1, std::memory_order_relaxed);
}

void ForgetTexturesIn(GLStatesCache& cache, const Forgetter& forget) {
  for (std::uint32_t* array :
       {cache.textures_2d, cache.textures_3d, cache.textures_2d_array, cache.textures_cube_map}) {
    forget.Each(array, cache.unit_count);
  }
}

void ForgetRenderbuffersIn(GLStatesCache& cache, const Forgetter& forget) { forget(cache.renderbuffer); }

void ForgetProgramIn(GLStatesCache& cache, const Forgetter& forget) { forget(cache.program); }

}  // namespace

void GLStatesCache::Allocate() {
  textures_2d = ZeroedArray<std::uint32_t>(unit_count);
  textures_3d = ZeroedArray<std::uint32_t>(unit_count);
  textures_2d_array = ZeroedArray<std::uint32_t>(unit_count);
  textures_cube_map = ZeroedArray<std::uint32_t>(unit_count);
  attribute_enabled = nullptr;
  attribute_divisors = nullptr;
  attribute_pointers = nullptr;
  vertex_arrays_stale = 0;
  if (attribute_count != 0) {
    attribute_enabled = ZeroedArray<bool>(attribute_count);
    attribute_pointers = ZeroedArray<GLVertexAttribRecord>(attribute_count);
    if (VertexAttribDivisor) attribute_divisors = ZeroedArray<std::uint32_t>(attribute_count);
  }
  vertex_array_slots = NewVertexArraySlots(attribute_count, attribute_divisors != nullptr);
}

void GLStatesCache::Release() {
  FreeArray(textures_2d);
  FreeArray(textures_3d);
  FreeArray(textures_2d_array);
  FreeArray(textures_cube_map);
  FreeArray(attribute_enabled);
  FreeArray(attribute_divisors);
  FreeArray(attribute_pointers);
  if (vertex_array_slots) {
    delete[] vertex_array_slots[0].enabled;
    delete[] vertex_array_slots[0].divisors;
    delete[] vertex_array_slots[0].pointers;
  }
  FreeArray(vertex_array_slots);
}

// The hooks ask at every call whether the record's context is still current, so the cheapest way to ask wins: EGL's
// own costs the time of hundreds of binds.
void SetCurrentThreadContext(unsigned id, GLStatesCache* cache) {
  current_thread = id ? internal::ThreadRecord{id, cache} : internal::ThreadRecord{};
  if (!id) return;
  if (const platform::GLContextKey key = platform::CurrentGLContextKey()) {
    if (const void* const context = key()) {
      current_thread.native = context;
      current_thread.current_native = key;
      return;
    }
  }
  if (const void* const egl = CurrentEGLContext()) {
    current_thread.native = egl;
    current_thread.current_native = CurrentEGLContext;
  } else if (const void* const wgl = CurrentWGLContext()) {
    current_thread.native = wgl;
    current_thread.current_native = CurrentWGLContext;
  }
}

unsigned CurrentThreadContext() { return current_thread.id; }

GLStatesCache* CurrentThreadContextStatesCache() { return current_thread.cache; }

StatesCacheDirectory* SetStatesCacheDirectory(StatesCacheDirectory* owner) {
  return directory.exchange(owner, std::memory_order_acq_rel);
}

void SyncStatesCache() {
  GLStatesCache* const cache = current_thread.cache;
  // After the table has been reset, a context may still be made current: nothing can be asked then.
  if (!cache || !GetIntegerv) return;
  if (BlitFramebuffer || RenderbufferStorageMultisampleANGLE) {
    Store(cache->draw_framebuffer, Query(GL_FRAMEBUFFER_BINDING));
    Store(cache->read_framebuffer, Query(GL_READ_FRAMEBUFFER_BINDING));
  } else {
    const std::uint32_t framebuffer = Query(GL_FRAMEBUFFER_BINDING);
    Store(cache->draw_framebuffer, framebuffer);
    Store(cache->read_framebuffer, framebuffer);
  }
  Store(cache->renderbuffer, BindRenderbuffer ? Query(GL_RENDERBUFFER_BINDING) : 0);
  SyncTextures(*cache);
  Store(cache->program, UseProgram ? Query(GL_CURRENT_PROGRAM) : 0);
  if (ActiveTexture) ActiveTexture(GL_TEXTURE0);
  Store(cache->active_texture, Query(GL_ACTIVE_TEXTURE));
  internal::SyncVertexArrayState(*cache, /*all_attributes=*/true);
  DropSlots(*cache);  // Calls past the hooks may have changed any array.
  if (BindVertexArray) Store(cache->vertex_array, Query(GL_VERTEX_ARRAY_BINDING));
  SyncBuffers(*cache);
}

void ForgetBuffers(int count, const unsigned* names) { ForgetEverywhere<ForgetBuffersIn>(count, names); }

void ForgetTextures(int count, const unsigned* names) { ForgetEverywhere<ForgetTexturesIn>(count, names); }

void ForgetRenderbuffers(int count, const unsigned* names) { ForgetEverywhere<ForgetRenderbuffersIn>(count, names); }

void ForgetVertexArrays(int count, const unsigned* names) {
  const Forgetter forget(count, names);
  GLStatesCache* const cache = current_thread.cache;
  if (!cache) return;
  forget(cache->vertex_array);
  // A name that GL hands out again is a new array.
  for (std::uint32_t i = 0; cache->vertex_array_slots && i < kVertexArraySlots; ++i) {
    GLVertexArraySlot& slot = cache->vertex_array_slots[i];
    std::uint32_t name = slot.name;
    forget(name);
    if (name == 0 && slot.name != 0) slot.kept = false;
  }
}

void ForgetProgram(unsigned program) { ForgetEverywhere<ForgetProgramIn>(1, &program); }

void ForgetFramebuffers(int count, const unsigned* names) {
  const Forgetter forget(count, names);
  if (GLStatesCache* const cache = current_thread.cache) {
    forget(cache->read_framebuffer);
    forget(cache->draw_framebuffer);
  }
}

}  // namespace halvo::gl
