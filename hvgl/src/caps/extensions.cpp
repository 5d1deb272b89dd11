// The three tables of known extensions and what each handler does.
#include "hvgl/extensions.h"

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <unordered_map>

#include "hvgl/caps.h"
#include "hvlogbase/log.h"
#include "table/entry_lookup.h"

namespace halvo::gl {

// Turns the extension names a driver reports into capability bytes and entry-point addresses. The
// public functions each look a name up in the table of their interface, built on first use, and
// run its handler with the caller's getter; an unknown name has no effect. A handler raises a byte
// in Caps, stores fetched functions in the entry table, or does both. Some handlers overwrite a
// core entry and others fill it only when it is empty, so the order of the reports can decide
// which function stays. Reports must come before InitFormatTables, which reads Caps to choose
// formats.
__Caps Caps = {};

namespace {

using Handler = std::function<void(ProcAddressGetter)>;
using Table = std::unordered_map<std::string_view, Handler>;
using Names = std::initializer_list<std::string_view>;

// GLName("DrawArraysInstanced", "ANGLE") gives "glDrawArraysInstancedANGLE"; without a suffix the
// result is the core name. It builds a string because the getter needs null-terminated text, which
// a string_view does not promise.
std::string GLName(std::string_view base, std::string_view suffix = {}) {
  std::string name = "gl";
  name.append(base).append(suffix);
  return name;
}

// A name that the entry table does not hold is skipped silently, so a misspelt base in a handler
// shows only as an entry that stays empty. The address is stored as given, null included.
void StoreNamed(std::string_view gl_name, void* address) {
  if (const table::EntrySlot* slot = table::Find(gl_name)) table::Store(*slot, address);
}

// Null has two meanings: the entry is empty, or the table has no entry of that name. The helpers
// below treat both as empty, and for an unknown name the store that follows does nothing.
void* LoadNamed(std::string_view gl_name) {
  const table::EntrySlot* slot = table::Find(gl_name);
  return slot ? table::Load(*slot) : nullptr;
}

/// Fills the entry if it is empty.
void FillIfNull(std::string_view gl_name, void* address) {
  // The check lets the first function found for an entry win: when two extensions offer
  // glBlitFramebuffer through this helper, the second leaves the address alone. A null address is
  // harmless, since it can only replace null.
  if (!LoadNamed(gl_name)) StoreNamed(gl_name, address);
}

// The ways a handler fills the table. Each fetch passes the full name to the getter and keeps what it gives.

/// Each `base` + `suffix` entry from its own name.
void Own(ProcAddressGetter get, std::string_view suffix, Names bases) {
  for (std::string_view base : bases) {
    const std::string name = GLName(base, suffix);
    StoreNamed(name, get(name.c_str()));
  }
}

/// As `Own`, and the core entry `base` takes the same address when it is empty.
void OwnAndFillCore(ProcAddressGetter get, std::string_view suffix, Names bases) {
  for (std::string_view base : bases) {
    const std::string name = GLName(base, suffix);
    // Fetched once and stored under two rules. For "DrawArraysInstanced" with "ANGLE",
    // glDrawArraysInstancedANGLE takes the address whatever it held, while glDrawArraysInstanced
    // takes it only if it is still null.
    void* const address = get(name.c_str());
    StoreNamed(name, address);
    FillIfNull(GLName(base), address);
  }
}

/// The core entry `base` takes the suffixed function, whatever it held.
void IntoCore(ProcAddressGetter get, std::string_view suffix, Names bases) {
  // The temporary strings live until the end of the full expression, so the pointer from c_str()
  // stays valid during the getter call. Nothing is stored under the suffixed name: callers reach
  // the function through the core entry.
  for (std::string_view base : bases) StoreNamed(GLName(base), get(GLName(base, suffix).c_str()));
}

/// The core entry `base` takes the suffixed function only when it is empty.
void CoreIfNull(ProcAddressGetter get, std::string_view suffix, Names bases) {
  for (std::string_view base : bases) {
    // The getter is asked only when the entry is empty, so a core function that was loaded earlier
    // keeps its address.
    if (!LoadNamed(GLName(base))) StoreNamed(GLName(base), get(GLName(base, suffix).c_str()));
  }
}

// The index is captured by value because the handler lives on in a static table. All three tables
// write to the same Caps.bytes, so a byte number has a meaning only within one interface: byte 2
// is GL_ARB_texture_float on desktop GL but GL_OES_standard_derivatives on WebGL. The names of one
// context must therefore go through one of the public functions only.
Handler Byte(std::size_t index) {
  return [index](ProcAddressGetter) { Caps.bytes[index] = 1; };
}

/// Each name raises the byte at its position.
void AddBytes(Table& table, std::initializer_list<std::string_view> names) {
  // Position is the only link between a name and its byte, so a list must keep the order of the
  // capability fields that the format tables read. A name inserted in the middle moves every later
  // name to another byte.
  std::size_t index = 0;
  for (std::string_view name : names) {
    if (!name.empty()) table.emplace(name, Byte(index));
    // Advances for an empty name too, so a byte without a handler does not shift the names after
    // it. With {"A", "", "B"}, A raises byte 0 and B raises byte 2.
    ++index;
  }
}

const Table& GLTable() {
  // Built once, on the first call, and C++ makes that initialisation thread-safe. The string_view
  // keys own no text; they stay valid because they point at string literals, so a key built at run
  // time must not be added.
  static const Table kTable = [] {
    Table table;
    AddBytes(table,
             {"GL_ARB_texture_cube_map", "GL_EXT_blend_minmax", "GL_ARB_texture_float", "GL_ARB_pixel_buffer_object",
              "GL_ARB_texture_stencil8", "GL_EXT_texture_lod_bias", "GL_EXT_texture_filter_anisotropic",
              "GL_EXT_texture_sRGB", "GL_EXT_texture_array", "GL_ARB_texture_cube_array"});
    return table;
  }();
  return kTable;
}

// At namespace scope the array behind an initializer_list lives as long as the list object, so
// handlers can use these names later without capturing them.
const Names kVertexArrayObject = {"BindVertexArray", "DeleteVertexArrays", "GenVertexArrays", "IsVertexArray"};
// The ANGLE and EXT instancing extensions have the same three functions and differ only in the
// suffix, so the handlers share this list.
const Names kAngleInstancing = {"DrawArraysInstanced", "DrawElementsInstanced", "VertexAttribDivisor"};

const Table& WebGLTable() {
  static const Table kTable = [] {
    Table table;
    AddBytes(table,
             {"GL_OES_texture_float", "GL_OES_texture_half_float", "GL_OES_standard_derivatives",
              "GL_WEBGL_debug_renderer_info", "GL_WEBGL_depth_texture", "GL_OES_element_index_uint",
              "GL_EXT_texture_filter_anisotropic", "GL_EXT_color_buffer_half_float", "GL_WEBGL_color_buffer_float",
              "GL_EXT_frag_depth", "GL_EXT_sRGB", "GL_OES_texture_float_linear", "GL_OES_texture_half_float_linear",
              "GL_EXT_blend_minmax", "GL_EXT_shader_texture_lod", "GL_EXT_color_buffer_float"});
    // glBindVertexArrayOES and its siblings land in the unsuffixed entries only, whereas the ANGLE
    // handler below keeps both the suffixed and the core name.
    table.emplace("GL_OES_vertex_array_object", [](ProcAddressGetter g) { IntoCore(g, "OES", kVertexArrayObject); });
    table.emplace("GL_ANGLE_instanced_arrays",
                  [](ProcAddressGetter g) { OwnAndFillCore(g, "ANGLE", kAngleInstancing); });
    return table;
  }();
  return kTable;
}

// The helper chosen for each extension decides what happens to the core entry: Own leaves it
// alone, IntoCore replaces it, CoreIfNull and OwnAndFillCore respect a function already there.
// Changing the helper changes which function callers get when the core version or another
// extension supplies the same one.
void AddGLESFetches(Table& table) {
  // emplace keeps the first handler of a name and drops a later one without a sign, so everything
  // an extension does has to sit in a single handler.
  const auto add = [&table](std::string_view name, Handler handler) { table.emplace(name, std::move(handler)); };
  add("GL_OES_blend_equation_separate", [](ProcAddressGetter g) { IntoCore(g, "OES", {"BlendEquationSeparate"}); });
  add("GL_OES_blend_func_separate", [](ProcAddressGetter g) { IntoCore(g, "OES", {"BlendFuncSeparate"}); });
  add("GL_OES_blend_subtract", [](ProcAddressGetter g) { IntoCore(g, "OES", {"BlendEquation"}); });
  // A context that already has framebuffer objects in its core keeps those functions; the OES ones
  // only fill the gaps.
  add("GL_OES_framebuffer_object", [](ProcAddressGetter g) {
    CoreIfNull(g, "OES",
               {"IsRenderbuffer", "BindRenderbuffer", "DeleteRenderbuffers", "GenRenderbuffers", "RenderbufferStorage",
                "GetRenderbufferParameteriv", "IsFramebuffer", "BindFramebuffer", "DeleteFramebuffers",
                "GenFramebuffers", "CheckFramebufferStatus", "FramebufferTexture2D", "FramebufferRenderbuffer",
                "GetFramebufferAttachmentParameteriv", "GenerateMipmap"});
  });
  add("GL_OES_point_size_array", [](ProcAddressGetter g) { Own(g, "OES", {"PointSizePointer"}); });
  add("GL_OES_single_precision", [](ProcAddressGetter g) {
    OwnAndFillCore(g, "OES", {"DepthRangef", "Frustumf", "Orthof", "ClipPlanef", "GetClipPlanef", "ClearDepthf"});
  });
  add("GL_OES_texture_cube_map", [](ProcAddressGetter g) {
    // Raised here and not through the AddBytes list, because a name can have only one handler and
    // this one must fetch functions as well.
    Caps.gles.OES_texture_cube_map = 1;
    IntoCore(g, "OES", {"TexGenf", "TexGenfv", "TexGeni", "TexGeniv", "GetTexGenfv", "GetTexGeniv"});
  });
  add("GL_OES_mapbuffer", [](ProcAddressGetter g) {
    IntoCore(g, "OES", {"GetBufferPointerv", "MapBuffer", "UnmapBuffer"});
  });
  add("GL_OES_texture_3D", [](ProcAddressGetter g) {
    CoreIfNull(g, "OES",
               {"TexImage3D", "TexSubImage3D", "CopyTexSubImage3D", "CompressedTexImage3D", "CompressedTexSubImage3D",
                "FramebufferTexture3D"});
  });
  add("GL_OES_get_program_binary", [](ProcAddressGetter g) {
    IntoCore(g, "OES", {"GetProgramBinary", "ProgramBinary"});
  });
  add("GL_OES_vertex_array_object", [](ProcAddressGetter g) { IntoCore(g, "OES", kVertexArrayObject); });
  add("GL_OES_sample_shading", [](ProcAddressGetter g) {
    void* const address = g("glMinSampleShadingOES");
    // The OES function serves the ARB entry, replacing what it held, and the core entry when that
    // is empty. Nothing is stored under the OES name itself.
    StoreNamed("glMinSampleShadingARB", address);
    FillIfNull("glMinSampleShading", address);
  });
  add("GL_OES_texture_storage_multisample_2d_array",
      [](ProcAddressGetter g) { OwnAndFillCore(g, "OES", {"TexStorage3DMultisample"}); });
  add("GL_AMD_performance_monitor", [](ProcAddressGetter g) {
    Own(g, "AMD",
        {"GetPerfMonitorGroups", "GetPerfMonitorCounters", "GetPerfMonitorGroupString", "GetPerfMonitorCounterString",
         "GetPerfMonitorCounterInfo", "GenPerfMonitors", "DeletePerfMonitors", "SelectPerfMonitorCounters",
         "BeginPerfMonitor", "EndPerfMonitor", "GetPerfMonitorCounterData"});
  });
  add("GL_NV_fence", [](ProcAddressGetter g) {
    Own(g, "NV", {"GenFences", "DeleteFences", "SetFence", "TestFence", "FinishFence", "IsFence", "GetFenceiv"});
  });
  add("GL_QCOM_driver_control", [](ProcAddressGetter g) {
    Own(g, "QCOM", {"GetDriverControls", "GetDriverControlString", "EnableDriverControl", "DisableDriverControl"});
  });
  add("GL_QCOM_extended_get", [](ProcAddressGetter g) {
    Own(g, "QCOM",
        {"ExtGetTextures", "ExtGetBuffers", "ExtGetRenderbuffers", "ExtGetFramebuffers", "ExtGetTexLevelParameteriv",
         "ExtTexObjectStateOverridei", "ExtGetTexSubImage", "ExtGetBufferPointerv"});
  });
  add("GL_QCOM_extended_get2", [](ProcAddressGetter g) {
    Own(g, "QCOM", {"ExtGetShaders", "ExtGetPrograms", "ExtIsProgramBinary", "ExtGetProgramBinarySource"});
  });
  add("GL_QCOM_tiled_rendering", [](ProcAddressGetter g) { Own(g, "QCOM", {"StartTiling", "EndTiling"}); });
  add("GL_QCOM_alpha_test", [](ProcAddressGetter g) { CoreIfNull(g, "QCOM", {"AlphaFunc"}); });
  add("GL_EXT_discard_framebuffer", [](ProcAddressGetter g) {
    if (!LoadNamed("glDiscardFramebuffer")) StoreNamed("glDiscardFramebuffer", g("glDiscardFramebufferEXT"));
    // Reads the entry back instead of using the fetched address, so a glDiscardFramebuffer that
    // was already present serves glInvalidateFramebuffer too. The two functions take the same
    // arguments: a target, a count and a list of attachments.
    FillIfNull("glInvalidateFramebuffer", LoadNamed("glDiscardFramebuffer"));
  });
  add("GL_EXT_multi_draw_arrays", [](ProcAddressGetter g) { OwnAndFillCore(g, "EXT", {"MultiDrawArrays"}); });
  add("GL_EXT_debug_label", [](ProcAddressGetter g) { Own(g, "EXT", {"LabelObject", "GetObjectLabel"}); });
  add("GL_EXT_debug_marker", [](ProcAddressGetter g) {
    Own(g, "EXT", {"InsertEventMarker", "PushGroupMarker", "PopGroupMarker"});
  });
  add("GL_EXT_occlusion_query_boolean", [](ProcAddressGetter g) {
    IntoCore(g, "EXT",
             {"GenQueries", "DeleteQueries", "IsQuery", "BeginQuery", "EndQuery", "GetQueryiv", "GetQueryObjectuiv"});
  });
  add("GL_EXT_disjoint_timer_query", [](ProcAddressGetter g) {
    // GL_EXT_occlusion_query_boolean writes seven of these eight entries as well; only
    // QueryCounter is new. Both handlers overwrite, so the extension reported last supplies the
    // shared functions.
    IntoCore(g, "EXT",
             {"GenQueries", "DeleteQueries", "IsQuery", "BeginQuery", "EndQuery", "QueryCounter", "GetQueryiv",
              "GetQueryObjectuiv"});
    OwnAndFillCore(g, "EXT", {"GetQueryObjecti64v", "GetQueryObjectui64v"});
  });
  add("GL_EXT_separate_shader_objects", [](ProcAddressGetter g) {
    IntoCore(g, "EXT", {"UseProgramStages",          "ActiveShaderProgram",       "CreateShaderProgramv",
                        "BindProgramPipeline",       "DeleteProgramPipelines",    "GenProgramPipelines",
                        "IsProgramPipeline",         "ProgramParameteri",         "GetProgramPipelineiv",
                        "ProgramUniform1i",          "ProgramUniform2i",          "ProgramUniform3i",
                        "ProgramUniform4i",          "ProgramUniform1f",          "ProgramUniform2f",
                        "ProgramUniform3f",          "ProgramUniform4f",          "ProgramUniform1ui",
                        "ProgramUniform2ui",         "ProgramUniform3ui",         "ProgramUniform4ui",
                        "ProgramUniform1iv",         "ProgramUniform2iv",         "ProgramUniform3iv",
                        "ProgramUniform4iv",         "ProgramUniform1fv",         "ProgramUniform2fv",
                        "ProgramUniform3fv",         "ProgramUniform4fv",         "ProgramUniform1uiv",
                        "ProgramUniform2uiv",        "ProgramUniform3uiv",        "ProgramUniform4uiv",
                        "ProgramUniformMatrix2fv",   "ProgramUniformMatrix3fv",   "ProgramUniformMatrix4fv",
                        "ProgramUniformMatrix2x3fv", "ProgramUniformMatrix3x2fv", "ProgramUniformMatrix2x4fv",
                        "ProgramUniformMatrix4x2fv", "ProgramUniformMatrix3x4fv", "ProgramUniformMatrix4x3fv",
                        "ValidateProgramPipeline",   "GetProgramPipelineInfoLog"});
  });
  add("GL_EXT_multisampled_render_to_texture", [](ProcAddressGetter g) {
    void* const address = g("glRenderbufferStorageMultisampleEXT");
    StoreNamed("glRenderbufferStorageMultisampleEXT", address);
    // Overwrites the core entry, while the ANGLE, APPLE, IMG and NV handlers only fill it when it
    // is empty. If the EXT function exists, it therefore ends up in
    // glRenderbufferStorageMultisample whatever the order of the reports.
    StoreNamed("glRenderbufferStorageMultisample", address);
    OwnAndFillCore(g, "EXT", {"FramebufferTexture2DMultisample"});
  });
  add("GL_EXT_robustness", [](ProcAddressGetter g) {
    StoreNamed("glGetGraphicsResetStatusARB", g("glGetGraphicsResetStatusEXT"));
    for (std::string_view base : {"ReadnPixels", "GetnUniformfv", "GetnUniformiv"}) {
      // The EXT functions are filed under the ARB names: glReadnPixelsEXT goes to
      // glReadnPixelsARB, and to glReadnPixels when that is empty.
      void* const address = g(GLName(base, "EXT").c_str());
      StoreNamed(GLName(base, "ARB"), address);
      FillIfNull(GLName(base), address);
    }
  });
  add("GL_EXT_texture_storage", [](ProcAddressGetter g) {
    CoreIfNull(g, "EXT", {"TexStorage1D", "TexStorage2D", "TexStorage3D"});
    Own(g, "EXT", {"TextureStorage1D", "TextureStorage2D", "TextureStorage3D"});
    // BuildGLES reads this byte to decide whether depth uploads below ES 3.0 get a sized format.
    Caps.gles.EXT_texture_storage = 1;
  });
  add("GL_EXT_map_buffer_range", [](ProcAddressGetter g) {
    IntoCore(g, "EXT", {"MapBufferRange", "FlushMappedBufferRange"});
  });
  add("GL_EXT_multiview_draw_buffers", [](ProcAddressGetter g) {
    Own(g, "EXT", {"ReadBufferIndexed", "DrawBuffersIndexed", "GetIntegeri_v"});
  });
  add("GL_EXT_draw_buffers", [](ProcAddressGetter g) {
    void* const address = g("glDrawBuffersEXT");
    // Callers find the EXT function under the ARB name or, if no core function was there, under
    // the core one.
    StoreNamed("glDrawBuffersARB", address);
    FillIfNull("glDrawBuffers", address);
  });
  add("GL_EXT_instanced_arrays", [](ProcAddressGetter g) { OwnAndFillCore(g, "EXT", kAngleInstancing); });
  add("GL_EXT_draw_instanced", [](ProcAddressGetter g) {
    OwnAndFillCore(g, "EXT", {"DrawArraysInstanced", "DrawElementsInstanced"});
  });
  add("GL_EXT_copy_image", [](ProcAddressGetter g) { OwnAndFillCore(g, "EXT", {"CopyImageSubData"}); });
  add("GL_ANGLE_framebuffer_blit", [](ProcAddressGetter g) { OwnAndFillCore(g, "ANGLE", {"BlitFramebuffer"}); });
  add("GL_ANGLE_framebuffer_multisample",
      [](ProcAddressGetter g) { OwnAndFillCore(g, "ANGLE", {"RenderbufferStorageMultisample"}); });
  add("GL_ANGLE_instanced_arrays", [](ProcAddressGetter g) { OwnAndFillCore(g, "ANGLE", kAngleInstancing); });
  add("GL_ANGLE_translated_shader_source", [](ProcAddressGetter g) { Own(g, "ANGLE", {"GetTranslatedShaderSource"}); });
  add("GL_APPLE_framebuffer_multisample", [](ProcAddressGetter g) {
    if (!LoadNamed("glRenderbufferStorageMultisampleAPPLE")) Own(g, "APPLE", {"RenderbufferStorageMultisample"});
    // Reads the APPLE entry back, so an address that was there before the handler ran can fill the
    // core entry too. The resolve function below is kept under its APPLE name only.
    FillIfNull("glRenderbufferStorageMultisample", LoadNamed("glRenderbufferStorageMultisampleAPPLE"));
    if (!LoadNamed("glResolveMultisampleFramebufferAPPLE")) Own(g, "APPLE", {"ResolveMultisampleFramebuffer"});
  });
  add("GL_APPLE_copy_texture_levels", [](ProcAddressGetter g) { Own(g, "APPLE", {"CopyTextureLevels"}); });
  add("GL_APPLE_sync", [](ProcAddressGetter g) {
    IntoCore(g, "APPLE",
             {"FenceSync", "IsSync", "DeleteSync", "ClientWaitSync", "WaitSync", "GetInteger64v", "GetSynciv"});
  });
  add("GL_IMG_multisampled_render_to_texture", [](ProcAddressGetter g) {
    OwnAndFillCore(g, "IMG", {"RenderbufferStorageMultisample", "FramebufferTexture2DMultisample"});
  });
  add("GL_KHR_debug", [](ProcAddressGetter g) {
    // The KHR functions replace the core entries, so callers use glObjectLabel and not
    // glObjectLabelKHR. The label functions of GL_EXT_debug_label stay apart under their own EXT
    // names.
    IntoCore(
        g, "KHR",
        {"DebugMessageControl", "DebugMessageInsert", "DebugMessageCallback", "GetDebugMessageLog", "GetPointerv",
         "PushDebugGroup", "PopDebugGroup", "ObjectLabel", "GetObjectLabel", "ObjectPtrLabel", "GetObjectPtrLabel"});
  });
  // A driver may report one of these names or both. The second run only fetches and stores the
  // same function again.
  for (std::string_view name : {"GL_KHR_blend_equation_advanced", "GL_KHR_blend_equation_advanced_coherent"}) {
    add(name, [](ProcAddressGetter g) { Own(g, "KHR", {"BlendBarrier"}); });
  }
  add("GL_INTEL_performance_query", [](ProcAddressGetter g) {
    Own(g, "INTEL",
        {"GetFirstPerfQueryId", "GetNextPerfQueryId", "GetPerfQueryIdByName", "GetPerfQueryInfo", "GetPerfCounterInfo",
         "CreatePerfQuery", "DeletePerfQuery", "BeginPerfQuery", "EndPerfQuery", "GetPerfQueryData"});
  });
  add("GL_NV_coverage_sample", [](ProcAddressGetter g) { Own(g, "NV", {"CoverageMask", "CoverageOperation"}); });
  add("GL_NV_draw_buffers", [](ProcAddressGetter g) { OwnAndFillCore(g, "NV", {"DrawBuffers"}); });
  add("GL_NV_read_buffer", [](ProcAddressGetter g) { OwnAndFillCore(g, "NV", {"ReadBuffer"}); });
  add("GL_NV_draw_texture", [](ProcAddressGetter g) { Own(g, "NV", {"DrawTexture"}); });
  add("GL_NV_3dvision_settings", [](ProcAddressGetter g) { Own(g, "NV", {"StereoParameterf", "StereoParameteri"}); });
  add("GL_NV_texture_array", [](ProcAddressGetter g) {
    OwnAndFillCore(g, "NV",
                   {"TexImage3D", "TexSubImage3D", "CopyTexSubImage3D", "CompressedTexImage3D",
                    "CompressedTexSubImage3D", "FramebufferTextureLayer"});
  });
  add("GL_NV_draw_instanced", [](ProcAddressGetter g) {
    OwnAndFillCore(g, "NV", {"DrawArraysInstanced", "DrawElementsInstanced"});
  });
  add("GL_NV_framebuffer_blit", [](ProcAddressGetter g) { OwnAndFillCore(g, "NV", {"BlitFramebuffer"}); });
  add("GL_NV_framebuffer_multisample",
      [](ProcAddressGetter g) { OwnAndFillCore(g, "NV", {"RenderbufferStorageMultisample"}); });
  // Only the divisor is fetched here; the instanced draws with the NV suffix come from
  // GL_NV_draw_instanced.
  add("GL_NV_instanced_arrays", [](ProcAddressGetter g) { OwnAndFillCore(g, "NV", {"VertexAttribDivisor"}); });
  add("GL_NV_copy_buffer", [](ProcAddressGetter g) { OwnAndFillCore(g, "NV", {"CopyBufferSubData"}); });
  add("GL_NV_non_square_matrices", [](ProcAddressGetter g) {
    OwnAndFillCore(g, "NV",
                   {"UniformMatrix2x3fv", "UniformMatrix3x2fv", "UniformMatrix2x4fv", "UniformMatrix4x2fv",
                    "UniformMatrix3x4fv", "UniformMatrix4x3fv"});
  });
  for (std::string_view name : {"GL_NV_blend_equation_advanced", "GL_NV_blend_equation_advanced_coherent"}) {
    add(name, [](ProcAddressGetter g) { Own(g, "NV", {"BlendParameteri", "BlendBarrier"}); });
  }
  add("GL_NV_polygon_mode", [](ProcAddressGetter g) { IntoCore(g, "NV", {"PolygonMode"}); });
}

const Table& GLESTable() {
  static const Table kTable = [] {
    Table table;
    // GL_OES_texture_cube_map and GL_EXT_texture_storage fetch entry points as well, below; the names that share
    // a byte follow the list.
    AddBytes(table, {"",
                     "GL_OES_depth24",
                     "GL_OES_depth32",
                     "GL_OES_fragment_precision_high",
                     "GL_OES_rgb8_rgba8",
                     "GL_OES_stencil8",
                     "GL_OES_texture_float",
                     "GL_OES_texture_npot",
                     "GL_EXT_texture_filter_anisotropic",
                     "GL_EXT_texture_type_2_10_10_10_REV",
                     "GL_OES_depth_texture",
                     "GL_OES_packed_depth_stencil",
                     "GL_EXT_texture_format_BGRA8888",
                     "GL_APPLE_texture_2D_limited_npot",
                     "GL_EXT_texture_lod_bias",
                     "GL_EXT_blend_minmax",
                     "GL_APPLE_texture_format_BGRA8888",
                     "GL_ARM_rgba8",
                     "GL_OES_EGL_image_external",
                     "GL_NV_texture_npot_2D_mipmap",
                     "GL_EXT_color_buffer_half_float",
                     "GL_EXT_sRGB",
                     "",
                     "GL_NV_pixel_buffer_object",
                     "GL_NV_bgr",
                     "GL_EXT_color_buffer_float",
                     "",
                     "GL_NV_texture_border_clamp",
                     "GL_OES_texture_stencil8",
                     "GL_EXT_texture_border_clamp",
                     "GL_OES_texture_border_clamp",
                     "GL_EXT_multisampled_render_to_texture2",
                     "GL_EXT_texture_cube_map_array"});
    // BuildGLES tests one byte for its float and half-float uploads, so either extension name
    // opens both groups. The offset serves as the index into Caps.bytes and follows the field if
    // the struct is reordered, unlike the positions in the list above.
    table.emplace("GL_OES_texture_half_float", Byte(offsetof(__Caps::GLES, OES_texture_float)));
    table.emplace("GL_ANGLE_depth_texture", Byte(offsetof(__Caps::GLES, OES_depth_texture)));
    // Runs after the byte list, whose handlers would win over a fetch of the same name. An
    // extension that needs a byte and functions must therefore stay out of that list and raise its
    // byte in its fetch handler.
    AddGLESFetches(table);
    return table;
  }();
  return kTable;
}

void Dispatch(const Table& table, const std::string& name, ProcAddressGetter getter) {
  // The std::string converts to the string_view key without a copy of its text. Having no handler
  // is normal, so a miss is not reported.
  const auto found = table.find(name);
  if (found != table.end()) found->second(getter);
}

}  // namespace

// The getter is used only during this call; no handler keeps it. The name is logged whether or not
// a handler exists for it.
void OnGLExtension(const std::string& name, ProcAddressGetter getter) {
  log::Log(LogChannel, 0, "GL Extension %s", name.c_str());
  Dispatch(GLTable(), name, getter);
}

void OnWebGLExtension(const std::string& name, ProcAddressGetter getter) {
  // Every key of the WebGL table starts with "GL_", so a name without the prefix could match
  // nothing and is dropped before it reaches the log.
  if (!name.starts_with("GL_")) return;
  log::Log(LogChannel, 0, "WebGL Extension %s", name.c_str());
  Dispatch(WebGLTable(), name, getter);
}

void OnGLESExtension(const std::string& name, ProcAddressGetter getter) {
  log::Log(LogChannel, 0, "GLES Extension %s", name.c_str());
  Dispatch(GLESTable(), name, getter);
}

}  // namespace halvo::gl
