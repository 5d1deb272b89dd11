// Random sequences of every call that changes a cached binding, with the state that a renderer sets around them, on
// each interface: after every call, each cached binding must be what GL reports.
#include <gmock/gmock.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "contexts.h"
#include "hvgl/caps.h"
#include "hvgl/entry_points.h"
#include "hvgl/hooks.h"
#include "hvgl/interface.h"
#include "hvgl/states_cache.h"

namespace halvo::gl {
namespace {

using testing::TestContext;

// These names are those of the usual GL macros, so no header included here may define them: a
// macro would turn the declaration into a number and stop the compile.
constexpr GLenum GL_ARRAY_BUFFER = 0x8892, GL_ELEMENT_ARRAY_BUFFER = 0x8893, GL_PIXEL_PACK_BUFFER = 0x88EB,
                 GL_PIXEL_UNPACK_BUFFER = 0x88EC, GL_UNIFORM_BUFFER = 0x8A11, GL_DRAW_INDIRECT_BUFFER = 0x8F3F;
constexpr GLenum GL_ARRAY_BUFFER_BINDING = 0x8894, GL_ELEMENT_ARRAY_BUFFER_BINDING = 0x8895,
                 GL_PIXEL_PACK_BUFFER_BINDING = 0x88ED, GL_PIXEL_UNPACK_BUFFER_BINDING = 0x88EF,
                 GL_UNIFORM_BUFFER_BINDING = 0x8A28, GL_DRAW_INDIRECT_BUFFER_BINDING = 0x8F43;
constexpr GLenum GL_STATIC_DRAW = 0x88E4;
constexpr GLenum GL_TEXTURE0 = 0x84C0, GL_ACTIVE_TEXTURE = 0x84E0, GL_TEXTURE_2D = 0x0DE1, GL_TEXTURE_3D = 0x806F,
                 GL_TEXTURE_CUBE_MAP = 0x8513, GL_TEXTURE_2D_ARRAY = 0x8C1A, GL_TEXTURE_BINDING_2D = 0x8069,
                 GL_TEXTURE_BINDING_3D = 0x806A, GL_TEXTURE_BINDING_CUBE_MAP = 0x8514,
                 GL_TEXTURE_BINDING_2D_ARRAY = 0x8C1D, GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS = 0x8B4D;
constexpr GLenum GL_FRAMEBUFFER = 0x8D40, GL_READ_FRAMEBUFFER = 0x8CA8, GL_DRAW_FRAMEBUFFER = 0x8CA9,
                 GL_DRAW_FRAMEBUFFER_BINDING = 0x8CA6, GL_READ_FRAMEBUFFER_BINDING = 0x8CAA, GL_RENDERBUFFER = 0x8D41,
                 GL_RENDERBUFFER_BINDING = 0x8CA7;
constexpr GLenum GL_CURRENT_PROGRAM = 0x8B8D, GL_VERTEX_ARRAY_BINDING = 0x85B5, GL_MAX_VERTEX_ATTRIBS = 0x8869;
constexpr GLenum GL_VERTEX_ATTRIB_ARRAY_ENABLED = 0x8622, GL_VERTEX_ATTRIB_ARRAY_SIZE = 0x8623,
                 GL_VERTEX_ATTRIB_ARRAY_STRIDE = 0x8624, GL_VERTEX_ATTRIB_ARRAY_TYPE = 0x8625,
                 GL_VERTEX_ATTRIB_ARRAY_NORMALIZED = 0x886A, GL_VERTEX_ATTRIB_ARRAY_POINTER = 0x8645,
                 GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING = 0x889F, GL_VERTEX_ATTRIB_ARRAY_DIVISOR = 0x88FE;
constexpr GLenum GL_FLOAT = 0x1406, GL_UNSIGNED_BYTE = 0x1401, GL_INT = 0x1404;
constexpr GLenum GL_VERTEX_SHADER = 0x8B31, GL_FRAGMENT_SHADER = 0x8B30;
// Attribute steps pick indices 0 to 3 and the comparison reads the same four, so raising this
// widens both together.
constexpr std::uint32_t kAttributesUsed = 4, kUniformPoints = 4;
constexpr GLsizeiptr kBufferSize = 1024;

enum class Kind { DesktopCore, DesktopCompatibility, Es2, Es3 };

struct Api {
  const char* name;
  Kind kind;
};

// GoogleTest prints a test's parameter through this operator; without it a failure would show the
// struct's raw bytes.
std::ostream& operator<<(std::ostream& out, const Api& api) { return out << api.name; }

// A query that GL refuses leaves 0 here and sets an error flag, which the test's next GetError
// check reports.
GLint Get(GLenum name) {
  GLint value = 0;
  GetIntegerv(name, &value);
  return value;
}

std::uint32_t Got(GLenum name) { return static_cast<std::uint32_t>(Get(name)); }

/// What of the cached state the loaded table can change and ask for, as the read-back decides it.
struct Reach {
  // Set by position in Of, so the order of these fields and of the values there must change
  // together.
  bool pack_buffers, uniform_buffer, indirect_buffer, separate_framebuffers, vertex_arrays, three_d, cube_maps;
  bool core;  ///< Attribute calls need a vertex array of the program's own.

  // Most answers are null tests on the loaded table, so this must run after InitInterfaces and
  // with no entries left from another interface.
  static Reach Of(Kind kind) {
    return {SupportPBO(),
            GetUniformBlockIndex != nullptr,
            DrawArraysIndirect != nullptr,
            BlitFramebuffer != nullptr,
            BindVertexArray != nullptr,
            TexImage3D != nullptr,
            SupportCubeMap(),
            kind == Kind::DesktopCore};
  }
};

/// Compares every cached binding with GL's answer. The textures of all units are read with the driver's own
/// ActiveTexture, which the hook passes on, and the active unit is put back.
void ExpectCacheIsGL(const GLStatesCache& cache, const Reach& reach, const std::string& step) {
  // Adds the step's description to each failure below, which would otherwise name only the binding
  // that differs.
  SCOPED_TRACE(step);
  EXPECT_EQ(cache.array_buffer, Got(GL_ARRAY_BUFFER_BINDING));
  EXPECT_EQ(cache.element_array_buffer, Got(GL_ELEMENT_ARRAY_BUFFER_BINDING));
  // The reach tests keep the queries to names that the context knows. An unknown one would raise
  // an error that shows up one step late, under the description of the next call.
  if (reach.pack_buffers) {
    EXPECT_EQ(cache.pixel_pack_buffer, Got(GL_PIXEL_PACK_BUFFER_BINDING));
    EXPECT_EQ(cache.pixel_unpack_buffer, Got(GL_PIXEL_UNPACK_BUFFER_BINDING));
  }
  if (reach.uniform_buffer) {
    EXPECT_EQ(cache.uniform_buffer, Got(GL_UNIFORM_BUFFER_BINDING));
  }
  if (reach.indirect_buffer) {
    EXPECT_EQ(cache.draw_indirect_buffer, Got(GL_DRAW_INDIRECT_BUFFER_BINDING));
  }
  // This name has the same value as GL_FRAMEBUFFER_BINDING, so contexts with a single framebuffer
  // target answer it as well.
  EXPECT_EQ(cache.draw_framebuffer, Got(GL_DRAW_FRAMEBUFFER_BINDING));
  if (reach.separate_framebuffers) {
    EXPECT_EQ(cache.read_framebuffer, Got(GL_READ_FRAMEBUFFER_BINDING));
  }
  EXPECT_EQ(cache.renderbuffer, Got(GL_RENDERBUFFER_BINDING));
  EXPECT_EQ(cache.program, Got(GL_CURRENT_PROGRAM));
  if (reach.vertex_arrays) {
    EXPECT_EQ(cache.vertex_array, Got(GL_VERTEX_ARRAY_BINDING));
  }
  const GLint active = Get(GL_ACTIVE_TEXTURE);
  // The cache holds the enum and not the index: with unit 2 active both sides are 0x84C2.
  EXPECT_EQ(cache.active_texture, static_cast<std::uint32_t>(active));
  // All units are read, not just the active one, because multi-bind and deletion change units that
  // are not active.
  for (std::uint32_t unit = 0; unit < cache.unit_count; ++unit) {
    ActiveTexture(GL_TEXTURE0 + unit);
    EXPECT_EQ(cache.textures_2d[unit], Got(GL_TEXTURE_BINDING_2D)) << "unit " << unit;
    if (reach.cube_maps) {
      EXPECT_EQ(cache.textures_cube_map[unit], Got(GL_TEXTURE_BINDING_CUBE_MAP)) << unit;
    }
    if (reach.three_d) {
      EXPECT_EQ(cache.textures_3d[unit], Got(GL_TEXTURE_BINDING_3D)) << "unit " << unit;
      EXPECT_EQ(cache.textures_2d_array[unit], Got(GL_TEXTURE_BINDING_2D_ARRAY)) << "unit " << unit;
    }
  }
  // BindSomeTexture binds on whatever unit is active, so the choice of an earlier ActivateUnit has
  // to outlast this comparison.
  ActiveTexture(static_cast<GLenum>(active));
  // With an attribute_count of 0, which the test sets where the attribute calls are missing, the
  // loop does not run and no attribute query is made.
  for (std::uint32_t i = 0; i < std::min(cache.attribute_count, kAttributesUsed); ++i) {
    const auto attribute = [&](GLenum name) {
      GLint value = 0;
      GetVertexAttribiv(i, name, &value);
      return value;
    };
    // GL answers these queries for the bound vertex array. After a switch of arrays this therefore
    // checks that the cache now holds the new array's attributes, and not those of the array just
    // left.
    const GLVertexAttribRecord& record = cache.attribute_pointers[i];
    EXPECT_EQ(cache.attribute_enabled[i], attribute(GL_VERTEX_ATTRIB_ARRAY_ENABLED) != 0) << "attribute " << i;
    EXPECT_EQ(record.buffer, static_cast<std::uint32_t>(attribute(GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING))) << i;
    EXPECT_EQ(record.size, attribute(GL_VERTEX_ATTRIB_ARRAY_SIZE)) << "attribute " << i;
    EXPECT_EQ(record.stride, attribute(GL_VERTEX_ATTRIB_ARRAY_STRIDE)) << "attribute " << i;
    EXPECT_EQ(record.type, static_cast<std::uint32_t>(attribute(GL_VERTEX_ATTRIB_ARRAY_TYPE))) << "attribute " << i;
    EXPECT_EQ(record.normalized, attribute(GL_VERTEX_ATTRIB_ARRAY_NORMALIZED) != 0) << "attribute " << i;
    void* pointer = nullptr;
    GetVertexAttribPointerv(i, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
    EXPECT_EQ(record.pointer, pointer) << "attribute " << i;
    if (cache.attribute_divisors) {
      EXPECT_EQ(cache.attribute_divisors[i], static_cast<std::uint32_t>(attribute(GL_VERTEX_ATTRIB_ARRAY_DIVISOR)));
    }
  }
}

/// A program that links on the interface, for UseProgram and DeleteProgram.
GLuint MakeProgram(Kind kind) {
  // ES 3 contexts also accept version 100 sources, so one pair serves both ES kinds. The core
  // profile has no gl_FragColor, which is why its fragment shader declares an output.
  const char* vertex = "#version 100\nvoid main() { gl_Position = vec4(0.0); }\n";
  const char* fragment = "#version 100\nprecision mediump float;\nvoid main() { gl_FragColor = vec4(1.0); }\n";
  if (kind == Kind::DesktopCore) {
    vertex = "#version 330 core\nvoid main() { gl_Position = vec4(0.0); }\n";
    fragment = "#version 330 core\nout vec4 colour;\nvoid main() { colour = vec4(1.0); }\n";
  } else if (kind == Kind::DesktopCompatibility) {
    vertex = "#version 110\nvoid main() { gl_Position = vec4(0.0); }\n";
    fragment = "#version 110\nvoid main() { gl_FragColor = vec4(1.0); }\n";
  }
  const GLuint program = CreateProgram();
  for (const auto& [type, source] : {std::pair(GL_VERTEX_SHADER, vertex), std::pair(GL_FRAGMENT_SHADER, fragment)}) {
    const GLuint shader = CreateShader(type);
    ShaderSource(shader, 1, &source, nullptr);
    CompileShader(shader);
    AttachShader(program, shader);
    // An attached shader is only marked for deletion and goes away with its program, so no shader
    // names need to be kept.
    DeleteShader(shader);
  }
  // The link status is not read here. A program that failed to link would make UseProgram raise an
  // error, which the test reports for that step.
  LinkProgram(program);
  return program;
}

/// The model: the objects that each step may pick, and the random choices. Every call it makes is one that GL takes
/// without an error, as a working renderer's are; a call that GL refused would be no test of the cache.
class Renderer {
 public:
  // The fixed seed repeats the same sequence on the same build. Another standard library or
  // compiler may give a different one, as the distribution's algorithm and the order in which call
  // arguments are evaluated are left open.
  Renderer(Kind kind, GLStatesCache& cache, unsigned seed)
      : kind_(kind), cache_(cache), reach_(Reach::Of(kind)), random_(seed) {}

  const Reach& reach() const { return reach_; }

  /// One random call; gives its description.
  std::string Step(TestContext* foreign, TestContext& own) {
    // Cases 0 to 23 are equally likely, so buffer and texture binds, with two cases each, come
    // twice as often as the others, and the default stands for 21 alone. A step that the interface
    // cannot do returns without a GL call, and the comparison then merely repeats.
    switch (Pick(24)) {
      case 0:
      case 22: return BindSomeBuffer();
      case 23: return BindKnownVertexArray();
      case 1: return UniformBufferBind();
      case 2: return MultiBindBuffers();
      case 3: return Delete(buffers_, DeleteBuffers, "DeleteBuffers");
      case 4: return BindSomeVertexArray();
      case 5: return Delete(arrays_, DeleteVertexArrays, "DeleteVertexArrays");
      case 6: return AttributePointer();
      case 7: return AttributeSwitch();
      case 8: return AttributeDivisor();
      case 9: return ActivateUnit();
      case 10:
      case 11: return BindSomeTexture();
      case 12: return MultiBindTextures();
      case 13: return DeleteSomeTextures();
      case 14: return BindSomeFramebuffer();
      case 15: return Delete(framebuffers_, DeleteFramebuffers, "DeleteFramebuffers");
      case 16: return BindSomeRenderbuffer();
      case 17: return Delete(renderbuffers_, DeleteRenderbuffers, "DeleteRenderbuffers");
      case 18: return ProgramStep();
      case 19: return IntegerAttributePointer();
      case 20: return SeparateAttributeFormat();
      default: return ElsewhereAndBack(foreign, own);
    }
  }

 private:
  // Both bounds are inclusive: Pick(4) gives 0 to 3. The count must not be 0, since count - 1
  // would wrap to the largest unsigned value; callers that index a list test for an empty one
  // first.
  unsigned Pick(unsigned count) { return std::uniform_int_distribution<unsigned>(0, count - 1)(random_); }

  /// One of the names made so far, a new one, or 0.
  GLuint PickName(std::vector<GLuint>& names, PFNGLGENBUFFERSPROC generate, bool zero = true) {
    // One call in six gives 0. Of the others a quarter make a new name, so once names exist about
    // one call in five (5/6 x 1/4) does. The Gen functions share one signature, so the buffer type
    // fits them all.
    if (zero && Pick(6) == 0) return 0;
    if (names.empty() || Pick(4) == 0) {
      GLuint name = 0;
      generate(1, &name);
      names.push_back(name);
      return name;
    }
    return names[Pick(static_cast<unsigned>(names.size()))];
  }

  std::string Delete(std::vector<GLuint>& names, PFNGLDELETEBUFFERSPROC remove, const char* what) {
    if (names.empty() || !remove) return "nothing to delete";
    // The victim may well be bound. GL then sets that binding of the current context back to 0,
    // and the cache has to follow.
    const auto victim = names.begin() + Pick(static_cast<unsigned>(names.size()));
    const GLuint name = *victim;
    remove(1, &name);
    // A deleted name is not picked again from the list, but GL may give the same number out later.
    // It then returns as a new object, and nothing remembered of the old one may show up in the
    // comparison.
    names.erase(victim);
    return std::string(what) + ' ' + std::to_string(name);
  }

  /// A buffer with storage, for range binds and attribute pointers: made through the array target.
  GLuint Buffer() {
    // Three calls in four reuse a buffer once there is one; the empty test comes first because
    // Pick cannot take 0.
    if (!buffers_.empty() && Pick(4) != 0) return buffers_[Pick(static_cast<unsigned>(buffers_.size()))];
    GLuint buffer = 0;
    GenBuffers(1, &buffer);
    buffers_.push_back(buffer);
    // The bind turns the generated name into a buffer object, which multi-bind insists on. It also
    // changes the array binding, so a step that asks for a buffer for another target can change
    // two cached bindings.
    BindBuffer(GL_ARRAY_BUFFER, buffer);
    BufferData(GL_ARRAY_BUFFER, kBufferSize, nullptr, GL_STATIC_DRAW);
    return buffer;
  }

  std::string BindSomeBuffer() {
    std::vector<GLenum> targets = {GL_ARRAY_BUFFER, GL_ELEMENT_ARRAY_BUFFER};
    if (reach_.pack_buffers) targets.insert(targets.end(), {GL_PIXEL_PACK_BUFFER, GL_PIXEL_UNPACK_BUFFER});
    if (reach_.uniform_buffer) targets.push_back(GL_UNIFORM_BUFFER);
    if (reach_.indirect_buffer) targets.push_back(GL_DRAW_INDIRECT_BUFFER);
    const GLenum target = targets[Pick(static_cast<unsigned>(targets.size()))];
    // Buffer may bind the array target itself, so it has to run before the bind that the step is
    // about.
    const GLuint buffer = Pick(5) == 0 ? 0 : Buffer();
    BindBuffer(target, buffer);
    return "BindBuffer " + std::to_string(target) + ' ' + std::to_string(buffer);
  }

  std::string UniformBufferBind() {
    if (!BindBufferBase || !BindBufferRange || !reach_.uniform_buffer) return "no indexed binds";
    const GLuint buffer = Buffer(), index = Pick(kUniformPoints);
    if (Pick(2)) {
      // An indexed bind also sets the general uniform-buffer binding, and that is the one the
      // cache keeps. The indexed points themselves are not compared.
      BindBufferBase(GL_UNIFORM_BUFFER, index, buffer);
      return "BindBufferBase " + std::to_string(index) + ' ' + std::to_string(buffer);
    }
    BindBufferRange(GL_UNIFORM_BUFFER, index, buffer, 0, kBufferSize / 2);
    return "BindBufferRange " + std::to_string(index) + ' ' + std::to_string(buffer);
  }

  std::string MultiBindBuffers() {
    if (!BindBuffersBase || !BindBuffersRange) return "no multi-bind";
    const GLuint buffers[2] = {Buffer(), Pick(3) == 0 ? 0 : Buffer()};
    if (Pick(2)) {
      // Unlike BindBufferBase, the multi-bind calls leave the general binding alone, so
      // cache.uniform_buffer must not change here. Starting at 0 or 1 with two buffers, they reach
      // point 2 at most.
      BindBuffersBase(GL_UNIFORM_BUFFER, Pick(2), 2, buffers);
      return "BindBuffersBase";
    }
    const GLintptr offsets[2] = {0, 0};
    const GLsizeiptr sizes[2] = {kBufferSize, kBufferSize};
    BindBuffersRange(GL_UNIFORM_BUFFER, Pick(2), 2, buffers, offsets, sizes);
    return "BindBuffersRange";
  }

  std::string BindSomeVertexArray() {
    if (!reach_.vertex_arrays) return "no vertex arrays";
    // A new array starts with default attributes and no element buffer, so the comparison after
    // its first bind expects those and not what the array before it had.
    const GLuint array = PickName(arrays_, GenVertexArrays);
    BindVertexArray(array);
    return "BindVertexArray " + std::to_string(array);
  }

  /// Back to an array made before, or to array 0: what the layer kept of it must still be what GL holds.
  std::string BindKnownVertexArray() {
    if (!reach_.vertex_arrays) return "no vertex arrays";
    // No name is made here, so the step returns to arrays whose attributes earlier steps may have
    // changed, or to array 0 one time in five.
    const GLuint array = arrays_.empty() || Pick(5) == 0 ? 0 : arrays_[Pick(static_cast<unsigned>(arrays_.size()))];
    BindVertexArray(array);
    return "BindVertexArray " + std::to_string(array) + " again";
  }

  /// Core profiles keep no attribute state in vertex array 0.
  bool AttributesReachable() const {
    // The bound array is asked of GL and not of the cache, so a wrong cached value cannot steer
    // the steps that follow.
    return cache_.attribute_count > 0 && (!reach_.core || Get(GL_VERTEX_ARRAY_BINDING) != 0);
  }

  std::string AttributePointer() {
    if (!AttributesReachable()) return "no attributes";
    const GLuint index = Pick(kAttributesUsed);
    // The attribute takes the buffer that is bound to the array target at the time of the pointer
    // call. Later binds to that target must leave the attribute's recorded buffer as it is.
    BindBuffer(GL_ARRAY_BUFFER, Buffer());  // A pointer into the bound buffer, as every profile takes it.
    const auto offset = static_cast<std::uintptr_t>(4 * Pick(16));
    const bool bytes = Pick(2);
    // The ranges are sizes 1 to 4, strides 0 to 32 and offsets 0 to 60, the last two in steps of
    // four. A stride of 0 is reported back as 0 and not as the packed size.
    VertexAttribPointer(index, static_cast<GLint>(1 + Pick(4)), bytes ? GL_UNSIGNED_BYTE : GL_FLOAT, Pick(2),
                        static_cast<GLsizei>(4 * Pick(9)), reinterpret_cast<const void*>(offset));
    return "VertexAttribPointer " + std::to_string(index);
  }

  std::string IntegerAttributePointer() {
    if (!VertexAttribIPointer || !AttributesReachable()) return "no integer attributes";
    const GLuint index = Pick(kAttributesUsed);
    BindBuffer(GL_ARRAY_BUFFER, Buffer());
    // An integer pointer has no normalized argument, and GL reports false for it afterwards. The
    // record must drop a true left by an earlier VertexAttribPointer on the same index.
    VertexAttribIPointer(index, static_cast<GLint>(1 + Pick(4)), Pick(2) ? GL_UNSIGNED_BYTE : GL_INT,
                         static_cast<GLsizei>(4 * Pick(9)), reinterpret_cast<const void*>(std::uintptr_t{8}));
    return "VertexAttribIPointer " + std::to_string(index);
  }

  /// Formats and buffers of attributes apart, with attributes moved between bindings.
  std::string SeparateAttributeFormat() {
    if (!VertexAttribFormat || !VertexAttribIFormat || !VertexAttribBinding || !BindVertexBuffer ||
        !AttributesReachable()) {
      return "no separate formats";
    }
    // Attribute and binding are picked apart, so one call can change an attribute that it does not
    // name. After VertexAttribBinding(1, 3), a BindVertexBuffer on binding 3 changes the buffer
    // that GL reports for attribute 1.
    const GLuint index = Pick(kAttributesUsed), binding = Pick(kAttributesUsed);
    if (BindVertexBuffers && Pick(5) == 0) {
      const GLuint buffers[2] = {Buffer(), Pick(3) == 0 ? 0 : Buffer()};
      const GLintptr offsets[2] = {0, 16};
      const GLsizei strides[2] = {16, 4 * static_cast<GLsizei>(Pick(4))};
      // The remainder keeps the first point at 0 to 2, so that the pair ends at 3 at the latest: a
      // binding of 3 becomes 0 and covers points 0 and 1.
      BindVertexBuffers(binding % (kAttributesUsed - 1), 2, buffers, offsets, strides);
      return "BindVertexBuffers " + std::to_string(binding % (kAttributesUsed - 1));
    }
    switch (Pick(4)) {
      case 0: VertexAttribFormat(index, static_cast<GLint>(1 + Pick(4)), GL_FLOAT, Pick(2), 4 * Pick(4)); break;
      case 1: VertexAttribIFormat(index, static_cast<GLint>(1 + Pick(4)), GL_INT, 4 * Pick(4)); break;
      case 2: VertexAttribBinding(index, binding); break;
      default: BindVertexBuffer(binding, Pick(4) == 0 ? 0 : Buffer(), 16 * Pick(4), 4 * Pick(9)); break;
    }
    return "separate format " + std::to_string(index) + ' ' + std::to_string(binding);
  }

  std::string AttributeSwitch() {
    if (!AttributesReachable()) return "no attributes";
    const GLuint index = Pick(kAttributesUsed);
    Pick(2) ? EnableVertexAttribArray(index) : DisableVertexAttribArray(index);
    return "Enable/DisableVertexAttribArray " + std::to_string(index);
  }

  std::string AttributeDivisor() {
    if (!VertexAttribDivisor || !AttributesReachable()) return "no divisors";
    const GLuint index = Pick(kAttributesUsed);
    // Where attributes and bindings are separate, this call also puts the attribute back on the
    // binding of its own index. The buffer reported for it can therefore change along with the
    // divisor.
    VertexAttribDivisor(index, Pick(3));
    return "VertexAttribDivisor " + std::to_string(index);
  }

  /// Units of every range, up to the last one that the context has.
  std::string ActivateUnit() {
    const std::uint32_t units = cache_.unit_count;
    // The remainders keep every choice in range. With 96 units the middle three are 31, 32 and 95;
    // with 16 units they are 15, 0 and 15. Pick(4) relies on at least four units.
    const std::uint32_t choices[] = {Pick(4), 31 % units, 32 % units, units - 1, Pick(units)};
    const std::uint32_t unit = choices[Pick(5)];
    ActiveTexture(GL_TEXTURE0 + unit);
    return "ActiveTexture " + std::to_string(unit);
  }

  /// Each texture stays with the target of its first bind, as GL requires.
  struct Pool {
    GLenum target;
    std::vector<GLuint> names;
  };

  Pool& PickPool() {
    // The list is filled on the first call and does not grow afterwards, so the references handed
    // out stay valid.
    if (pools_.empty()) {
      pools_.push_back({GL_TEXTURE_2D, {}});
      if (reach_.cube_maps) pools_.push_back({GL_TEXTURE_CUBE_MAP, {}});
      if (reach_.three_d) pools_.insert(pools_.end(), {{GL_TEXTURE_3D, {}}, {GL_TEXTURE_2D_ARRAY, {}}});
    }
    return pools_[Pick(static_cast<unsigned>(pools_.size()))];
  }

  std::string BindSomeTexture() {
    Pool& pool = PickPool();
    const GLuint texture = PickName(pool.names, GenTextures);
    // The bind acts on the active unit, which an earlier step chose, and on this target alone; a
    // texture of 0 clears just that.
    BindTexture(pool.target, texture);
    return "BindTexture " + std::to_string(pool.target) + ' ' + std::to_string(texture);
  }

  std::string MultiBindTextures() {
    if (!BindTextures) return "no multi-bind";
    std::vector<GLuint> textures;
    for (int i = 0; i < 3; ++i) {
      Pool& pool = PickPool();
      const GLuint texture = PickName(pool.names, GenTextures);
      // A name that was never bound has no target yet, which multi-bind refuses.
      if (texture) BindTexture(pool.target, texture);
      // In the multi-bind a 0 clears every target of its unit, while a texture changes only its
      // own target there. The cache has to tell these cases apart.
      textures.push_back(texture);
    }
    // The range starts at one of the first four units or covers the last three: with 96 units, 93
    // to 95. The active unit stays as it was.
    const GLuint first = Pick(2) ? Pick(4) : cache_.unit_count - 3;
    BindTextures(first, 3, textures.data());
    return "BindTextures " + std::to_string(first);
  }

  std::string DeleteSomeTextures() {
    Pool& pool = PickPool();
    // GL unbinds a deleted texture from every unit of the current context, so one call may clear
    // several entries of the cache.
    return Delete(pool.names, DeleteTextures, "DeleteTextures");
  }

  std::string BindSomeFramebuffer() {
    const GLenum targets[] = {GL_FRAMEBUFFER, GL_READ_FRAMEBUFFER, GL_DRAW_FRAMEBUFFER};
    // GL_FRAMEBUFFER sets the draw and the read binding together, the other two targets one each.
    // The framebuffers have no attachments, which is no error as long as nothing is drawn or read.
    const GLenum target = reach_.separate_framebuffers ? targets[Pick(3)] : GL_FRAMEBUFFER;
    const GLuint framebuffer = PickName(framebuffers_, GenFramebuffers);
    BindFramebuffer(target, framebuffer);
    return "BindFramebuffer " + std::to_string(target) + ' ' + std::to_string(framebuffer);
  }

  std::string BindSomeRenderbuffer() {
    const GLuint renderbuffer = PickName(renderbuffers_, GenRenderbuffers);
    BindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    return "BindRenderbuffer " + std::to_string(renderbuffer);
  }

  /// Using, switching and deleting programs, also the one in use: GL keeps that one until another replaces it.
  std::string ProgramStep() {
    switch (Pick(3)) {
      // The new program only joins the list; the case below then picks from the whole list, so it
      // need not be the one used.
      case 0: programs_.push_back(MakeProgram(kind_)); [[fallthrough]];
      case 1: {
        const GLuint program =
            programs_.empty() || Pick(5) == 0 ? 0 : programs_[Pick(static_cast<unsigned>(programs_.size()))];
        UseProgram(program);
        return "UseProgram " + std::to_string(program);
      }
      default: {
        if (programs_.empty()) return "no program";
        const auto victim = programs_.begin() + Pick(static_cast<unsigned>(programs_.size()));
        const GLuint program = *victim;
        // Removed so that no later step uses it, as UseProgram on a deleted name is an error. The
        // name was copied first because the erase invalidates the iterator.
        programs_.erase(victim);
        DeleteProgram(program);
        return "DeleteProgram " + std::to_string(program);
      }
    }
  }

  /// The renderer makes a context of its own current, without the manager, binds there, and comes back.
  std::string ElsewhereAndBack(TestContext* foreign, TestContext& own) {
    if (!foreign) return "no other context";
    // The thread's record still points to the own context's cache while the other one is current,
    // and the hooks see the calls below. A bind that leaked into that cache would show in the
    // comparison after the return.
    EXPECT_TRUE(foreign->MakeCurrent(true));
    GLuint buffer = 0, texture = 0;
    // These names stay out of the renderer's lists, as they belong to the other context.
    GenBuffers(1, &buffer);
    BindBuffer(GL_ARRAY_BUFFER, buffer);
    GenTextures(1, &texture);
    BindTexture(GL_TEXTURE_2D, texture);
    UseProgram(0);
    // The own context has to be current again before the step ends, because GetError and the
    // comparison ask whichever context is current.
    EXPECT_TRUE(own.MakeCurrent(true));
    return "elsewhere and back";
  }

  const Kind kind_;
  // Only the unit and attribute counts are read from it; the model does not look at cached
  // bindings.
  GLStatesCache& cache_;
  // Members are initialised in the order of declaration. Reach takes the constructor's argument
  // and not kind_, so it does not depend on that order.
  const Reach reach_;
  std::mt19937 random_;
  std::vector<GLuint> buffers_, arrays_, framebuffers_, renderbuffers_, programs_;
  std::vector<Pool> pools_;
};

class CacheModel : public ::testing::TestWithParam<Api> {};

TEST_P(CacheModel, EveryCachedBindingIsWhatGLReportsAfterEveryCall) {
  const Kind kind = GetParam().kind;
  const bool desktop = kind == Kind::DesktopCore || kind == Kind::DesktopCompatibility;
  std::unique_ptr<TestContext> own = desktop ? testing::MakeDesktopContext(kind == Kind::DesktopCore)
                                             : testing::MakeESContext(kind == Kind::Es2 ? 2 : 3);
  ASSERT_TRUE(own && own->MakeCurrent(true));
  // Entries left by the previous parameter's interface would make Reach report calls that this
  // context does not have.
  ClearInterfaceState();
  ASSERT_TRUE(
      InitInterfaces(desktop ? GLInterface::GL : GLInterface::GLES, kind == Kind::Es2 ? 200 : 300, own->Getter()));
  // The renderer's other context is one that the manager does not know; through EGL the layer can tell that it is
  // current.
  std::unique_ptr<TestContext> foreign = desktop ? nullptr : testing::MakeESContext(kind == Kind::Es2 ? 2 : 3);
  // Everything from here on asks the current context, so own is made current again now that the
  // other one exists.
  ASSERT_TRUE(own->MakeCurrent(true));
  // GL can hold several error flags and returns one at a time, so they are read until none is
  // left.
  while (GetError() != 0) {
  }  // What the interface's own start-up asked of the driver is not the renderer's.

  GLStatesCache cache{};
  // Both counts are set before Allocate, since the arrays per unit and per attribute are later
  // indexed up to them.
  cache.unit_count = Got(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS);
  cache.attribute_count = EnableVertexAttribArray ? Got(GL_MAX_VERTEX_ATTRIBS) : 0;
  cache.Allocate();
  // The hooks find the cache through the thread's record, so it is set before they go in.
  SetCurrentThreadContext(1, &cache);
  const testing::ScopedDirectory only_this_cache(nullptr);  // Deletions reach the calling thread's cache alone.
  HookBindAPI(true);
  ASSERT_TRUE(IsHookBindAPIEnable());
  ASSERT_EQ(GetError(), 0u);  // Reading the cache back asks only what the context has.

  Renderer renderer(kind, cache, 1911);
  // The test has filled in nothing but the counts, so this passes only if installing the hooks
  // read the state back: active_texture would otherwise be 0 and not GL_TEXTURE0.
  ExpectCacheIsGL(cache, renderer.reach(), "start");
  // Stops after the first step with a difference, as a wrong entry would probably fail again in
  // the steps after it and bury the call that caused it. Each of the 24 cases comes up about 62
  // times.
  for (int step = 0; step < 1500 && !HasFailure(); ++step) {
    const std::string done = renderer.Step(foreign.get(), *own);
    // Checked before the comparison, so that an error is put down to the step's own call and not
    // to the queries.
    ASSERT_EQ(GetError(), 0u) << step << ": " << done;
    ExpectCacheIsGL(cache, renderer.reach(), std::to_string(step) + ": " + done);
  }

  // The order matters: the hooks go out and the thread lets go of the cache before its arrays are
  // released, so that no hooked call can reach them afterwards.
  HookBindAPI(false);
  SetCurrentThreadContext(0, nullptr);
  cache.Release();
  ClearInterfaceState();
}

// GoogleTest takes only letters, digits and underscores in these names, and each must be unique,
// since they become the last part of the test's name, as in a filter for GlCore.
INSTANTIATE_TEST_SUITE_P(Apis, CacheModel,
                         ::testing::Values(Api{"GlCore", Kind::DesktopCore},
                                           Api{"GlCompatibility", Kind::DesktopCompatibility}, Api{"Es2", Kind::Es2},
                                           Api{"Es3", Kind::Es3}),
                         [](const auto& api) { return std::string(api.param.name); });

}  // namespace
}  // namespace halvo::gl
