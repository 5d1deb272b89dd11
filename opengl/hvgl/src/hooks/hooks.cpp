// The hooks and their installation.
#include "hvgl/hooks.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>

#include "gl_constants.h"
#include "hvgl/entry_points.h"
#include "hvgl/enum_names.h"
#include "hvgl/interface.h"
#include "hvgl/states_cache.h"
#include "hvlogbase/log.h"
#include "states/thread_record.h"

namespace halvo::gl {
namespace {

using namespace glenum;

std::atomic<bool> installed{false};
std::atomic<bool> logging{false};
/// Whether an attribute was ever given another vertex-buffer binding than its own. Until then each attribute has a
/// binding of its own, and what a pointer or divisor call sets is what GL then reports for that attribute alone.
std::atomic<bool> bindings_moved{false};

constexpr auto kRelaxed = std::memory_order_relaxed;

/// The entry point that a hook replaced, for each hooked entry.
template <auto& Entry>
std::remove_reference_t<decltype(Entry)> saved = nullptr;

/// An enum's name for a log line, or its number when it has none.
struct EnumText {
  explicit EnumText(unsigned value) {
    name = ToEnumString(value);
    if (!name) {
      std::snprintf(number.data(), number.size(), "0x%X", value);
      name = number.data();
    }
  }
  const char* name;
  std::array<char, 16> number{};
};

// Out of line, so that a hook without logging needs no stack frame.
#define HALVO_HOOK_LOG(...)                                                           \
  do {                                                                                \
    if (logging.load(kRelaxed)) [[unlikely]]                                          \
      [&]() __attribute__((noinline, cold)) { log::Log(LogChannel, 0, __VA_ARGS__); } \
    ();                                                                               \
  } while (false)

GLStatesCache* Cache() { return internal::current_thread.LiveCache(); }

std::uint32_t Load(const std::uint32_t& field) { return Binding(const_cast<std::uint32_t&>(field)).load(kRelaxed); }

void Set(std::uint32_t& field, std::uint32_t value) { Binding(field).store(value, kRelaxed); }

std::uint32_t* BufferBinding(GLStatesCache& cache, GLenum target) {
  switch (target) {
    case GL_ARRAY_BUFFER: return &cache.array_buffer;
    case GL_ELEMENT_ARRAY_BUFFER: return &cache.element_array_buffer;
    case GL_PIXEL_PACK_BUFFER: return &cache.pixel_pack_buffer;
    case GL_PIXEL_UNPACK_BUFFER: return &cache.pixel_unpack_buffer;
    case GL_UNIFORM_BUFFER: return &cache.uniform_buffer;
    case GL_DRAW_INDIRECT_BUFFER: return &cache.draw_indirect_buffer;
  }
  return nullptr;
}

std::uint32_t* TextureArray(GLStatesCache& cache, GLenum target) {
  switch (target) {
    case GL_TEXTURE_2D: return cache.textures_2d;
    case GL_TEXTURE_3D: return cache.textures_3d;
    case GL_TEXTURE_CUBE_MAP: return cache.textures_cube_map;
    case GL_TEXTURE_2D_ARRAY: return cache.textures_2d_array;
  }
  return nullptr;
}

unsigned FirstName(GLsizei count, const GLuint* names) { return count > 0 && names ? names[0] : 0; }

/// Where GL itself decides what a binding becomes, the cache asks it.
void ReadBinding(std::uint32_t& field, GLenum name) {
  GLint value = 0;
  if (GetIntegerv) GetIntegerv(name, &value);
  Set(field, static_cast<std::uint32_t>(value));
}

/// The driver's own ActiveTexture, past the hook.
PFNGLACTIVETEXTUREPROC DriverActiveTexture();

void HookActiveTexture(GLenum texture) {
  HALVO_HOOK_LOG("ActiveTexture(%s)", EnumText(texture).name);
  GLStatesCache* const cache = Cache();
  if (!cache) return saved<ActiveTexture>(texture);
  if (texture < GL_TEXTURE0 || texture - GL_TEXTURE0 >= cache->unit_count) {
    log::LogError(LogChannel, "ActiveTexture(%d) exceeds MaxTextureImageUnits %d", static_cast<int>(texture),
                  static_cast<int>(cache->unit_count));
    return;
  }
  saved<ActiveTexture>(texture);
  cache->active_texture = texture;
}

void HookBindBuffer(GLenum target, GLuint buffer) {
  HALVO_HOOK_LOG("BindBuffer(%s, %d)", EnumText(target).name, static_cast<int>(buffer));
  GLStatesCache* const cache = Cache();
  std::uint32_t* const binding = cache ? BufferBinding(*cache, target) : nullptr;
  if (binding) {
    // A bind of 0 always goes through: another context's deletion may have cleared the cache for a name that is
    // still bound here.
    if (buffer != 0 && Load(*binding) == buffer) return;
    Set(*binding, buffer);
  }
  saved<BindBuffer>(target, buffer);
}

void HookBindFramebuffer(GLenum target, GLuint framebuffer) {
  HALVO_HOOK_LOG("BindFrameBuffer(%s, %d)", EnumText(target).name, static_cast<int>(framebuffer));
  saved<BindFramebuffer>(target, framebuffer);
  GLStatesCache* const cache = Cache();
  if (!cache) return;
  if (target == GL_READ_FRAMEBUFFER || target == GL_FRAMEBUFFER) Set(cache->read_framebuffer, framebuffer);
  if (target == GL_DRAW_FRAMEBUFFER || target == GL_FRAMEBUFFER) Set(cache->draw_framebuffer, framebuffer);
}

void HookBindRenderbuffer(GLenum target, GLuint renderbuffer) {
  HALVO_HOOK_LOG("BindRenderBuffer(%s, %d)", EnumText(target).name, static_cast<int>(renderbuffer));
  saved<BindRenderbuffer>(target, renderbuffer);
  GLStatesCache* const cache = Cache();
  if (cache && target == GL_RENDERBUFFER) Set(cache->renderbuffer, renderbuffer);
}

void HookBindTexture(GLenum target, GLuint texture) {
  HALVO_HOOK_LOG("BindTexture(%s, %d)", EnumText(target).name, static_cast<int>(texture));
  saved<BindTexture>(target, texture);
  GLStatesCache* const cache = Cache();
  if (!cache) return;
  const std::uint32_t unit = cache->active_texture - GL_TEXTURE0;  // Wraps above the count when never synced.
  std::uint32_t* const array = TextureArray(*cache, target);
  if (array && unit < cache->unit_count) Set(array[unit], texture);
}

// The attribute state and the element-array binding belong to the vertex array, so they change with it.
void HookBindVertexArray(GLuint array) {
  HALVO_HOOK_LOG("VertexArray(%d)", static_cast<int>(array));
  saved<BindVertexArray>(array);
  GLStatesCache* const cache = Cache();
  if (!cache) return;
  const std::uint32_t left = Load(cache->vertex_array);
  Set(cache->vertex_array, array);
  internal::SwitchVertexArray(*cache, left, array);
}

// Each of these sets the generic binding of the target as well as the indexed one.
void HookBindBufferBase(GLenum target, GLuint index, GLuint buffer) {
  HALVO_HOOK_LOG("BindBufferBase(%s, %d, %d)", EnumText(target).name, static_cast<int>(index),
                 static_cast<int>(buffer));
  saved<BindBufferBase>(target, index, buffer);
  GLStatesCache* const cache = Cache();
  if (cache && target == GL_UNIFORM_BUFFER) ReadBinding(cache->uniform_buffer, GL_UNIFORM_BUFFER_BINDING);
}

void HookBindBufferRange(GLenum target, GLuint index, GLuint buffer, GLintptr offset, GLsizeiptr size) {
  HALVO_HOOK_LOG("BindBufferRange(%s, %d, %d)", EnumText(target).name, static_cast<int>(index),
                 static_cast<int>(buffer));
  saved<BindBufferRange>(target, index, buffer, offset, size);
  GLStatesCache* const cache = Cache();
  if (cache && target == GL_UNIFORM_BUFFER) ReadBinding(cache->uniform_buffer, GL_UNIFORM_BUFFER_BINDING);
}

void HookBindBuffersBase(GLenum target, GLuint first, GLsizei count, const GLuint* buffers) {
  HALVO_HOOK_LOG("BindBuffersBase(%s, %d, %d)", EnumText(target).name, static_cast<int>(first), count);
  saved<BindBuffersBase>(target, first, count, buffers);
  GLStatesCache* const cache = Cache();
  if (cache && target == GL_UNIFORM_BUFFER) ReadBinding(cache->uniform_buffer, GL_UNIFORM_BUFFER_BINDING);
}

void HookBindBuffersRange(GLenum target, GLuint first, GLsizei count, const GLuint* buffers, const GLintptr* offsets,
                          const GLsizeiptr* sizes) {
  HALVO_HOOK_LOG("BindBuffersRange(%s, %d, %d)", EnumText(target).name, static_cast<int>(first), count);
  saved<BindBuffersRange>(target, first, count, buffers, offsets, sizes);
  GLStatesCache* const cache = Cache();
  if (cache && target == GL_UNIFORM_BUFFER) ReadBinding(cache->uniform_buffer, GL_UNIFORM_BUFFER_BINDING);
}

// Each texture goes to the target of its own kind, which only GL knows: the units are read back.
void HookBindTextures(GLuint first, GLsizei count, const GLuint* textures) {
  HALVO_HOOK_LOG("BindTextures(%d, %d)", static_cast<int>(first), count);
  saved<BindTextures>(first, count, textures);
  GLStatesCache* const cache = Cache();
  if (!cache || count <= 0 || !cache->textures_2d) return;
  const PFNGLACTIVETEXTUREPROC activate = DriverActiveTexture();
  if (!activate) return;
  const std::uint32_t active = Load(cache->active_texture);
  if (active < GL_TEXTURE0) return;  // Never read back: the units are not followed either.
  internal::SyncTextureUnits(*cache, first, static_cast<std::uint32_t>(count), activate);
  activate(active);
}

void HookDeleteBuffers(GLsizei count, const GLuint* names) {
  HALVO_HOOK_LOG("DeleteBuffers(%d)", FirstName(count, names));
  ForgetBuffers(count, names);
  saved<DeleteBuffers>(count, names);
  // A driver may also reset the generic uniform binding when the buffer was bound only at an indexed point.
  GLStatesCache* const cache = Cache();
  if (cache && GetUniformBlockIndex) ReadBinding(cache->uniform_buffer, GL_UNIFORM_BUFFER_BINDING);
}

void HookDeleteFramebuffers(GLsizei count, const GLuint* names) {
  HALVO_HOOK_LOG("DeleteFramebuffers(%d)", FirstName(count, names));
  ForgetFramebuffers(count, names);
  saved<DeleteFramebuffers>(count, names);
}

// A program in use stays in use, in every context, until another one replaces it: only then does GL delete it. The
// cached program is therefore left as it is.
void HookDeleteProgram(GLuint program) {
  HALVO_HOOK_LOG("DeleteProgram(%d)", static_cast<int>(program));
  saved<DeleteProgram>(program);
}

void HookDeleteRenderbuffers(GLsizei count, const GLuint* names) {
  HALVO_HOOK_LOG("DeleteRenderbuffers(%d)", FirstName(count, names));
  ForgetRenderbuffers(count, names);
  saved<DeleteRenderbuffers>(count, names);
}

void HookDeleteTextures(GLsizei count, const GLuint* names) {
  HALVO_HOOK_LOG("DeleteTextures(%d)", FirstName(count, names));
  ForgetTextures(count, names);
  saved<DeleteTextures>(count, names);
}

void HookDeleteVertexArrays(GLsizei count, const GLuint* names) {
  HALVO_HOOK_LOG("DeleteVertexArrays(%d)", FirstName(count, names));
  ForgetVertexArrays(count, names);
  saved<DeleteVertexArrays>(count, names);
  // Deleting the bound vertex array binds array 0, and with it that array's attributes and element buffer.
  if (GLStatesCache* const cache = Cache(); cache && Load(cache->vertex_array) == 0) {
    internal::SyncVertexArrayState(*cache, /*all_attributes=*/false);
  }
}

void HookDisableVertexAttribArray(GLuint index) {
  HALVO_HOOK_LOG("DisableVertexAttribArray(%d)", static_cast<int>(index));
  saved<DisableVertexAttribArray>(index);
  internal::NoteAttribute(index);
  GLStatesCache* const cache = Cache();
  if (cache && cache->attribute_enabled && index < cache->attribute_count) cache->attribute_enabled[index] = false;
}

void HookEnableVertexAttribArray(GLuint index) {
  HALVO_HOOK_LOG("EnableVertexAttribArray(%d)", static_cast<int>(index));
  saved<EnableVertexAttribArray>(index);
  internal::NoteAttribute(index);
  GLStatesCache* const cache = Cache();
  if (cache && cache->attribute_enabled && index < cache->attribute_count) cache->attribute_enabled[index] = true;
}

void HookUseProgram(GLuint program) {
  HALVO_HOOK_LOG("UseProgram(%d)", static_cast<int>(program));
  saved<UseProgram>(program);
  if (GLStatesCache* const cache = Cache()) Set(cache->program, program);
}

/// Once attributes share bindings, a call on one binding changes every attribute that reads it.
bool ReadBackSharedBindings(GLStatesCache& cache) {
  if (!bindings_moved.load(kRelaxed)) return false;
  internal::SyncVertexArrayState(cache, /*all_attributes=*/false);
  return true;
}

/// What a pointer call records: the array buffer that GL takes with it, cached at the time of the call.
void RecordPointer(GLuint index, GLint size, GLenum type, bool normalized, GLsizei stride, const void* pointer) {
  internal::NoteAttribute(index);
  GLStatesCache* const cache = Cache();
  if (!cache || !cache->attribute_pointers || index >= cache->attribute_count) return;
  if (ReadBackSharedBindings(*cache)) return;
  GLVertexAttribRecord& record = cache->attribute_pointers[index];
  Set(record.buffer, Load(cache->array_buffer));
  record.size = size;
  record.type = type;
  record.normalized = normalized;
  record.stride = stride;
  record.pointer = pointer;
}

void HookVertexAttribDivisor(GLuint index, GLuint divisor) {
  HALVO_HOOK_LOG("VertexAttribDivisor(%d, %d)", static_cast<int>(index), static_cast<int>(divisor));
  GLStatesCache* const cache = Cache();
  if (!cache) return saved<VertexAttribDivisor>(index, divisor);
  if (index >= cache->attribute_count) {
    log::LogError(LogChannel, "VertexAttribDivisor(%d) exceeds MaxVertexAttribs %d", static_cast<int>(index),
                  static_cast<int>(cache->attribute_count));
    return;
  }
  saved<VertexAttribDivisor>(index, divisor);
  internal::NoteAttribute(index);
  if (ReadBackSharedBindings(*cache)) return;
  if (cache->attribute_divisors) cache->attribute_divisors[index] = divisor;
}

void HookVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                             const void* pointer) {
  HALVO_HOOK_LOG("VertexAttribPointer(%d, %d, %s, %d, %d, 0x%x)", static_cast<int>(index), size, EnumText(type).name,
                 normalized, stride, static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(pointer)));
  saved<VertexAttribPointer>(index, size, type, normalized, stride, pointer);
  RecordPointer(index, size, type, normalized != 0, stride, pointer);
}

void HookVertexAttribIPointer(GLuint index, GLint size, GLenum type, GLsizei stride, const void* pointer) {
  HALVO_HOOK_LOG("VertexAttribIPointer(%d, %d, %s, %d, 0x%x)", static_cast<int>(index), size, EnumText(type).name,
                 stride, static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(pointer)));
  saved<VertexAttribIPointer>(index, size, type, stride, pointer);
  RecordPointer(index, size, type, false, stride, pointer);
}

// The separate attribute formats and vertex-buffer bindings change what an attribute reads in ways that only GL
// resolves: the attributes concerned are read back.
void ReadAttributeBack(GLuint index) {
  internal::NoteAttribute(index);
  if (GLStatesCache* const cache = Cache()) internal::SyncAttribute(*cache, index);
}

void HookVertexAttribFormat(GLuint index, GLint size, GLenum type, GLboolean normalized, GLuint offset) {
  HALVO_HOOK_LOG("VertexAttribFormat(%d, %d, %s)", static_cast<int>(index), size, EnumText(type).name);
  saved<VertexAttribFormat>(index, size, type, normalized, offset);
  ReadAttributeBack(index);
}

void HookVertexAttribIFormat(GLuint index, GLint size, GLenum type, GLuint offset) {
  HALVO_HOOK_LOG("VertexAttribIFormat(%d, %d, %s)", static_cast<int>(index), size, EnumText(type).name);
  saved<VertexAttribIFormat>(index, size, type, offset);
  ReadAttributeBack(index);
}

void HookVertexAttribBinding(GLuint index, GLuint binding) {
  HALVO_HOOK_LOG("VertexAttribBinding(%d, %d)", static_cast<int>(index), static_cast<int>(binding));
  saved<VertexAttribBinding>(index, binding);
  if (binding != index) bindings_moved.store(true, kRelaxed);
  ReadAttributeBack(index);
}

void HookBindVertexBuffers(GLuint first, GLsizei count, const GLuint* buffers, const GLintptr* offsets,
                           const GLsizei* strides) {
  HALVO_HOOK_LOG("BindVertexBuffers(%d, %d)", static_cast<int>(first), count);
  saved<BindVertexBuffers>(first, count, buffers, offsets, strides);
  if (count > 0) internal::NoteAttribute(first + static_cast<GLuint>(count) - 1);
  if (GLStatesCache* const cache = Cache()) internal::SyncVertexArrayState(*cache, /*all_attributes=*/false);
}

/// Every attribute that reads the binding changes: the one of its index, which reads it from the start, and those
/// that hooked calls pointed at it.
void HookBindVertexBuffer(GLuint binding, GLuint buffer, GLintptr offset, GLsizei stride) {
  HALVO_HOOK_LOG("BindVertexBuffer(%d, %d)", static_cast<int>(binding), static_cast<int>(buffer));
  saved<BindVertexBuffer>(binding, buffer, offset, stride);
  internal::NoteAttribute(binding);
  if (GLStatesCache* const cache = Cache()) internal::SyncVertexArrayState(*cache, /*all_attributes=*/false);
}

/// One hooked entry: puts the hook in, or the replaced entry point back.
template <auto& Entry>
struct Hooked {
  using Function = std::remove_reference_t<decltype(Entry)>;

  static bool Install(Function hook) {
    if (!Entry) return false;
    saved<Entry> = Entry;
    Entry = hook;
    return true;
  }
  /// Where the table was reloaded or reset since, the entry holds no hook any more and keeps what it holds.
  static void Remove(Function hook) {
    if (Entry == hook) Entry = saved<Entry>;
  }
};

PFNGLACTIVETEXTUREPROC DriverActiveTexture() {
  return ActiveTexture == HookActiveTexture ? saved<ActiveTexture> : ActiveTexture;
}

/// Installing gives the number of entries that took their hook.
template <bool Install>
int SwapAll() {
  int swapped = 0;
  const auto swap = [&swapped]<auto & Entry>(std::remove_reference_t<decltype(Entry)> hook) {
    if constexpr (Install) {
      swapped += Hooked<Entry>::Install(hook);
    } else {
      Hooked<Entry>::Remove(hook);
      static_cast<void>(swapped);  // Captured for the other branch.
    }
  };
  swap.template operator()<ActiveTexture>(HookActiveTexture);
  swap.template operator()<BindBuffer>(HookBindBuffer);
  swap.template operator()<BindFramebuffer>(HookBindFramebuffer);
  swap.template operator()<BindRenderbuffer>(HookBindRenderbuffer);
  swap.template operator()<BindTexture>(HookBindTexture);
  swap.template operator()<BindVertexArray>(HookBindVertexArray);
  swap.template operator()<BindBufferBase>(HookBindBufferBase);
  swap.template operator()<BindBufferRange>(HookBindBufferRange);
  swap.template operator()<BindBuffersBase>(HookBindBuffersBase);
  swap.template operator()<BindBuffersRange>(HookBindBuffersRange);
  swap.template operator()<BindTextures>(HookBindTextures);
  swap.template operator()<DeleteBuffers>(HookDeleteBuffers);
  swap.template operator()<DeleteFramebuffers>(HookDeleteFramebuffers);
  swap.template operator()<DeleteProgram>(HookDeleteProgram);
  swap.template operator()<DeleteRenderbuffers>(HookDeleteRenderbuffers);
  swap.template operator()<DeleteTextures>(HookDeleteTextures);
  swap.template operator()<DeleteVertexArrays>(HookDeleteVertexArrays);
  swap.template operator()<DisableVertexAttribArray>(HookDisableVertexAttribArray);
  swap.template operator()<EnableVertexAttribArray>(HookEnableVertexAttribArray);
  swap.template operator()<UseProgram>(HookUseProgram);
  swap.template operator()<VertexAttribDivisor>(HookVertexAttribDivisor);
  swap.template operator()<VertexAttribPointer>(HookVertexAttribPointer);
  swap.template operator()<VertexAttribIPointer>(HookVertexAttribIPointer);
  swap.template operator()<VertexAttribFormat>(HookVertexAttribFormat);
  swap.template operator()<VertexAttribIFormat>(HookVertexAttribIFormat);
  swap.template operator()<VertexAttribBinding>(HookVertexAttribBinding);
  swap.template operator()<BindVertexBuffer>(HookBindVertexBuffer);
  swap.template operator()<BindVertexBuffers>(HookBindVertexBuffers);
  return swapped;
}

}  // namespace

bool IsHookBindAPIEnable() { return installed.load(kRelaxed); }

void EnableHookLog(bool on) { logging.store(on, kRelaxed); }

void HookBindAPI(bool on) {
  if (installed.load(kRelaxed) == on) return;
  if (on) {
    // Without a loaded table there is nothing to hook: the flag stays clear, and a later call installs them.
    SyncStatesCache();
    installed.store(SwapAll<true>() > 0, kRelaxed);
  } else {
    SwapAll<false>();
    installed.store(false, kRelaxed);
  }
}

}  // namespace halvo::gl
