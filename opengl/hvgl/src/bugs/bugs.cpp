// The driver-bug probes and the versioned shader compiler.
#include "hvgl/bugs.h"

#include <cstdint>

#include "gl_constants.h"
#include "hvgl/current_interface.h"
#include "hvgl/entry_points.h"
#include "hvgl/log_channel.h"
#include "hvlogbase/log.h"

namespace halvo::gl {

// Builds tiny shader programs on the current context and asks the driver about them, recording in
// Bugs which of two answers come back wrong. DetectBugs clears the record and runs both detectors;
// each picks sources in the dialect of the current interface and hands them to RunProbe, which
// links a program, lets a callback query it and deletes everything. CurrentInterface,
// CurrentVersion and the entry-point table must be set beforehand: the first two decide the
// "#version" line, and the GL calls go through the table.
__Bugs Bugs = {};

namespace {

using namespace glenum;

/// The "#version" line for the current interface and version, or null when it has no shaders.
const char* VersionPrefix() {
  // Thresholds are tested from the highest down, so the first match wins: GL 460 gets "410", GL
  // 320 gets "150", and GL 150 gets null. The context version and the shading-language version are
  // different numbers, as with WebGL 200, which takes "300 es".
  const std::uint32_t v = CurrentVersion;
  switch (CurrentInterface) {
    case GLInterface::GL:
      if (v >= 410) return "#version 410\n";
      if (v >= 330) return "#version 330\n";
      if (v >= 320) return "#version 150\n";
      if (v >= 310) return "#version 140\n";
      if (v >= 300) return "#version 130\n";
      if (v >= 210) return "#version 120\n";
      if (v >= 200) return "#version 110\n";
      return nullptr;
    case GLInterface::GLES:
      if (v >= 300) return "#version 310 es\n";
      if (v >= 200) return "#version 100\n";
      return nullptr;
    case GLInterface::WebGL:
      if (v >= 200) return "#version 300 es\n";
      if (v >= 100) return "#version 100\n";
      return nullptr;
    case GLInterface::None: break;
  }
  return nullptr;
}

/// Whether the shading language of the current interface still has attribute, varying and gl_FragColor.
bool OldStyleShaders() {
  // Picks the wording that goes with the line from VersionPrefix. The answer for None has no
  // effect, because compilation stops there for want of a prefix.
  switch (CurrentInterface) {
    case GLInterface::GLES: return CurrentVersion < 300;
    case GLInterface::GL: return CurrentVersion < 330;
    case GLInterface::WebGL: return CurrentVersion < 200;
    case GLInterface::None: break;
  }
  return false;
}

struct ProbeSources {
  const char* vertex;
  const char* fragment;
};

// The vertex stage reads elements 1 and 4, the fragment stage element 3. The highest indices
// differ on purpose: the program as a whole needs 5 elements, the fragment stage alone only 4.
ProbeSources UniformArraySources() {
  if (OldStyleShaders()) {
    return {
        "uniform mediump vec4 Array[20];\tattribute vec4 Position;\tvarying mediump vec4 Out;\t"
        "void main() {\tgl_Position = Array[1] + Position;\tOut = Array[4];\t}",
        "uniform mediump vec4 Array[20];\tvarying mediump vec4 Out;\t"
        "void main() {\tgl_FragColor = Out + Array[3];\t}"};
  }
  return {
      "uniform mediump vec4 Array[20];\tin vec4 Position;\tout mediump vec4 Out;\t"
      "void main() {\tgl_Position = Array[1] + Position;\tOut = Array[4];\t}",
      "uniform mediump vec4 Array[20];\tin mediump vec4 Out;\tout mediump vec4 gFragColor;\t"
      "void main() {\tgFragColor = Out + Array[3];\t}"};
}

// Both attributes contribute to the output, position through gl_Position and diffuse through
// v_color, so a linker has no ground to drop either of them.
ProbeSources AttributeSources() {
  if (OldStyleShaders()) {
    return {
        "attribute vec4 position;\tattribute vec4 diffuse;\tvarying mediump vec4 v_color;\t"
        "void main() {\tgl_Position = position;\tv_color = diffuse;\t}",
        "varying mediump vec4 v_color;\tvoid main() {\tgl_FragColor = v_color;\t}"};
  }
  return {
      "in vec4 position;\tin vec4 diffuse;\tout mediump vec4 v_color;\t"
      "void main() {\tgl_Position = position;\tv_color = diffuse;\t}",
      "in mediump vec4 v_color;\tout mediump vec4 gFragColor;\tvoid main() {\tgFragColor = v_color;\t}"};
}

/// Builds the probe program, hands it to `inspect` and deletes everything again. Nothing happens when a shader does
/// not compile or no program can be made.
template <class Inspect>
void RunProbe(ProbeSources sources, Inspect inspect) {
  const GLuint vertex = CompileVersionedShader(GL_VERTEX_SHADER, sources.vertex);
  if (!vertex) return;
  const GLuint fragment = CompileVersionedShader(GL_FRAGMENT_SHADER, sources.fragment);
  if (!fragment) {
    // The vertex shader exists already at this point and would leak without this call.
    DeleteShader(vertex);
    return;
  }
  const GLuint program = CreateProgram();
  if (program) {
    AttachShader(program, vertex);
    AttachShader(program, fragment);
    LinkProgram(program);
    inspect(program);
    DeleteProgram(program);
  }
  DeleteShader(vertex);
  DeleteShader(fragment);
}

}  // namespace

unsigned CompileVersionedShader(unsigned stage, const char* source) {
  const char* const prefix = VersionPrefix();
  if (!prefix) {
    log::LogWarning(LogChannel, "GLInterface %d of version %d not support shader", static_cast<int>(CurrentInterface),
                    static_cast<int>(CurrentVersion));
    return 0;
  }
  const GLuint shader = CreateShader(stage);
  if (!shader) return 0;
  // The "#version" directive must precede all other code, so the prefix goes first; its newline
  // ends the directive. The null lengths below mark both strings as null-terminated.
  const GLchar* const sources[] = {prefix, source};
  ShaderSource(shader, 2, sources, nullptr);
  CompileShader(shader);
  GLint status = 0;
  GetShaderiv(shader, GL_COMPILE_STATUS, &status);
  // On success the caller owns the shader and must delete it; every failure gives 0.
  if (status != 0) return shader;
  DeleteShader(shader);
  return 0;
}

void DetectBugActiveUniformArraySize() {
  Bugs.ActiveUniformArraySize = 0;
  RunProbe(UniformArraySources(), [](GLuint program) {
    GLchar name[256];
    GLsizei length = -1;
    GLint size = -1;
    GLenum type = 0;
    GetActiveUniform(program, 0, sizeof name, &length, &size, &type, name);
    // Element 4 is in use, so a right answer is at least 5. A size of 4 covers only what the
    // fragment stage reads. A query that writes nothing leaves -1 and raises no flag.
    if (size == 4) {
      Bugs.ActiveUniformArraySize = 1;
      log::CLogWarning(LogChannel, "Detect BUG_ActiveUniformArraySize!");
    }
  });
}

void DetectBugActiveAttributeCount() {
  Bugs.ActiveAttributeCount = 0;
  RunProbe(AttributeSources(), [](GLuint program) {
    GLint count = 0;
    GetProgramiv(program, GL_ACTIVE_ATTRIBUTES, &count);
    // The program has two active attributes, so 1 means that one went uncounted; the initial 0
    // does not match if the query fails.
    if (count == 1) {
      Bugs.ActiveAttributeCount = 1;
      log::CLogWarning(LogChannel, "Detect BUG_ActiveAttributeCount!");
    }
  });
}

void DetectBugs() {
  Bugs = {};
  DetectBugActiveUniformArraySize();
  DetectBugActiveAttributeCount();
}

}  // namespace halvo::gl
