// The three tables of known extensions and what each handler does.
#include "hvgl/extensions.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "hvgl/caps.h"
#include "hvgl/log_channel.h"
#include "hvlogbase/log.h"
#include "table/entry_lookup.h"

namespace halvo::gl {

// Turns extension names into raised bytes of Caps and filled entries of the entry-point table.
// Each interface has its own map from name to handler, built on first use; the public functions
// log the name and pass it to Dispatch, which runs the handler if there is one. Byte handlers
// ignore the getter, while fetch handlers walk declarative rows and let Run apply each row's
// policy. Handlers run in the order in which the names arrive, and several extensions write the
// same core entry, so the policy of a row decides whether the earlier or the later one prevails.
// Nothing here lowers a byte again.
__Caps Caps = {};

namespace {

using Handler = std::function<void(ProcAddressGetter)>;
using Table = std::unordered_map<std::string_view, Handler>;
using Names = std::initializer_list<std::string_view>;

// Builds the lookup key and the name for the getter alike: "MapBuffer" with "OES" gives
// "glMapBufferOES", and without a suffix "glMapBuffer".
std::string GLName(std::string_view base, std::string_view suffix = {}) {
  std::string name = "gl";
  name.append(base).append(suffix);
  return name;
}

// A name without a slot in the table is dropped silently, so a row may list functions that the
// table does not carry.
void StoreNamed(std::string_view gl_name, void* address) {
  if (const table::EntrySlot* slot = table::Find(gl_name)) table::Store(*slot, address);
}

// Null has two meanings, an empty entry or a name without a slot. In the second case the "if
// empty" policies still go ahead, and StoreNamed then discards the address.
void* LoadNamed(std::string_view gl_name) {
  const table::EntrySlot* slot = table::Find(gl_name);
  return slot ? table::Load(*slot) : nullptr;
}

/// Fills the entry if it is empty.
void FillIfNull(std::string_view gl_name, void* address) {
  if (!LoadNamed(gl_name)) StoreNamed(gl_name, address);
}

// The index is captured by value and not checked against the size of Caps.bytes, so callers must
// pass a valid position.
Handler Byte(std::size_t index) {
  return [index](ProcAddressGetter) { Caps.bytes[index] = 1; };
}

/// Each name raises the byte at its position.
void AddBytes(Table& table, std::initializer_list<std::string_view> names) {
  std::size_t index = 0;
  for (std::string_view name : names) {
    // An empty name adds no handler but still uses up its position, which keeps the later names on
    // their own bytes. In the GLES list, "GL_OES_depth24" follows one blank and therefore raises
    // byte 1.
    if (!name.empty()) table.emplace(name, Byte(index));
    ++index;
  }
}

// Holds byte handlers only, so on desktop GL the getter is never called from here. The order of
// the names is the layout of the bytes: "GL_EXT_texture_array" is ninth and raises byte 8.
// Inserting a name in the middle would shift all that follow.
const Table& GLTable() {
  // A function-local static is initialised once, even when several threads arrive together. The
  // keys are views of string literals, so they stay valid for the life of the program.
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

// Base names carry neither the "gl" prefix nor a vendor suffix, so one list can serve rows of
// different tables and vendors.
const Names kVertexArrayObject = {"BindVertexArray", "DeleteVertexArrays", "GenVertexArrays", "IsVertexArray"};
const Names kAngleInstancing = {"DrawArraysInstanced", "DrawElementsInstanced", "VertexAttribDivisor"};

// Each fetch passes the full name to the getter and keeps what it gives.

/// How a fetch row fills the table, for each of its bases. The suffixed name is `base` + `suffix`.
enum class Fetch : std::uint8_t {
  Own,                 ///< The suffixed entry from its own name.
  OwnIfNull,           ///< As Own, where the suffixed entry is empty.
  OwnAndFillCore,      ///< As Own, and the core entry `base` takes the same address when it is empty.
  OwnAndCore,          ///< As Own, and the core entry takes the same address whatever it held.
  IntoCore,            ///< The core entry takes the suffixed function, whatever it held.
  CoreIfNull,          ///< The core entry takes the suffixed function only when it is empty.
  AsOther,             ///< The entry `base` + `other` takes the suffixed function.
  AsOtherAndFillCore,  ///< As AsOther, and the core entry takes it when it is empty.
  FillFrom,            ///< The core entry takes what the entry `other` holds, when it is empty; nothing is fetched.
};

/// What one extension fetches: one row for each way, in the order they run.
struct FetchRow {
  // Rows with the same extension belong together and run from top to bottom, which lets a later
  // row use what an earlier one stored.
  std::string_view extension;
  Fetch fetch;
  std::string_view suffix;
  Names bases;
  // A suffix such as "ARB" for the AsOther policies, but a whole base name such as
  // "DiscardFramebuffer" for FillFrom. The remaining policies do not read it.
  std::string_view other = {};
};

// Carries out one row for each of its bases. The getter is asked for the suffixed name only, never
// for the core name. What it returns is stored as it comes, null included, so IntoCore and
// OwnAndCore can also empty a core entry, whereas the filling policies touch only an entry that is
// empty.
void Run(const FetchRow& row, ProcAddressGetter get) {
  for (std::string_view base : row.bases) {
    const std::string core = GLName(base), name = GLName(base, row.suffix);
    switch (row.fetch) {
      case Fetch::Own: StoreNamed(name, get(name.c_str())); break;
      case Fetch::OwnIfNull:
        // The check comes before the fetch, so an entry that is already filled costs no call of
        // the getter.
        if (!LoadNamed(name)) StoreNamed(name, get(name.c_str()));
        break;
      case Fetch::OwnAndFillCore:
      case Fetch::OwnAndCore: {
        // Fetched once and stored twice, so that the suffixed and the core entry hold the same
        // address.
        void* const address = get(name.c_str());
        StoreNamed(name, address);
        row.fetch == Fetch::OwnAndCore ? StoreNamed(core, address) : FillIfNull(core, address);
        break;
      }
      case Fetch::IntoCore: StoreNamed(core, get(name.c_str())); break;
      case Fetch::CoreIfNull:
        if (!LoadNamed(core)) StoreNamed(core, get(name.c_str()));
        break;
      case Fetch::AsOther:
      case Fetch::AsOtherAndFillCore: {
        void* const address = get(name.c_str());
        // The function is filed under another vendor's name: for "DrawBuffers" with suffix "EXT"
        // and other "ARB", the address of glDrawBuffersEXT goes into glDrawBuffersARB. No entry
        // named glDrawBuffersEXT is written.
        StoreNamed(GLName(base, row.other), address);
        if (row.fetch == Fetch::AsOtherAndFillCore) FillIfNull(core, address);
        break;
      }
      // The source is the entry "gl" + `other`, the same one for each base of the row. It must
      // have been filled by an earlier row or by the loader, otherwise the core entry stays null.
      case Fetch::FillFrom: FillIfNull(core, LoadNamed(GLName(row.other))); break;
    }
  }
}

using enum Fetch;

// The "EXT" versions of these replace the core entries. The timer-query row further down spells
// out the same functions again because it adds QueryCounter.
const Names kQueries = {"GenQueries", "DeleteQueries", "IsQuery",          "BeginQuery",
                        "EndQuery",   "GetQueryiv",    "GetQueryObjectuiv"};

// Policies settle competition between extensions. Five of them offer
// RenderbufferStorageMultisample: the ANGLE, NV, IMG and APPLE rows fill the core entry only when
// it is empty, while GL_EXT_multisampled_render_to_texture overwrites it. If ANGLE arrives first,
// its address stays until EXT replaces it; if EXT arrives first with a non-null address, ANGLE
// finds the entry filled and leaves it. Between two IntoCore rows for the same function, the
// extension that arrives later wins. Within one extension the row order matters:
// InvalidateFramebuffer can take the discard function only after the row above it has run.
const FetchRow kGLESFetches[] = {
    {"GL_OES_blend_equation_separate", IntoCore, "OES", {"BlendEquationSeparate"}},
    {"GL_OES_blend_func_separate", IntoCore, "OES", {"BlendFuncSeparate"}},
    {"GL_OES_blend_subtract", IntoCore, "OES", {"BlendEquation"}},
    {"GL_OES_framebuffer_object",
     CoreIfNull,
     "OES",
     {"IsRenderbuffer", "BindRenderbuffer", "DeleteRenderbuffers", "GenRenderbuffers", "RenderbufferStorage",
      "GetRenderbufferParameteriv", "IsFramebuffer", "BindFramebuffer", "DeleteFramebuffers", "GenFramebuffers",
      "CheckFramebufferStatus", "FramebufferTexture2D", "FramebufferRenderbuffer",
      "GetFramebufferAttachmentParameteriv", "GenerateMipmap"}},
    {"GL_OES_point_size_array", Own, "OES", {"PointSizePointer"}},
    {"GL_OES_single_precision",
     OwnAndFillCore,
     "OES",
     {"DepthRangef", "Frustumf", "Orthof", "ClipPlanef", "GetClipPlanef", "ClearDepthf"}},
    {"GL_OES_texture_cube_map",
     IntoCore,
     "OES",
     {"TexGenf", "TexGenfv", "TexGeni", "TexGeniv", "GetTexGenfv", "GetTexGeniv"}},
    {"GL_OES_mapbuffer", IntoCore, "OES", {"GetBufferPointerv", "MapBuffer", "UnmapBuffer"}},
    {"GL_OES_texture_3D",
     CoreIfNull,
     "OES",
     {"TexImage3D", "TexSubImage3D", "CopyTexSubImage3D", "CompressedTexImage3D", "CompressedTexSubImage3D",
      "FramebufferTexture3D"}},
    {"GL_OES_get_program_binary", IntoCore, "OES", {"GetProgramBinary", "ProgramBinary"}},
    {"GL_OES_vertex_array_object", IntoCore, "OES", kVertexArrayObject},
    {"GL_OES_sample_shading", AsOtherAndFillCore, "OES", {"MinSampleShading"}, "ARB"},
    {"GL_OES_texture_storage_multisample_2d_array", OwnAndFillCore, "OES", {"TexStorage3DMultisample"}},
    {"GL_AMD_performance_monitor",
     Own,
     "AMD",
     {"GetPerfMonitorGroups", "GetPerfMonitorCounters", "GetPerfMonitorGroupString", "GetPerfMonitorCounterString",
      "GetPerfMonitorCounterInfo", "GenPerfMonitors", "DeletePerfMonitors", "SelectPerfMonitorCounters",
      "BeginPerfMonitor", "EndPerfMonitor", "GetPerfMonitorCounterData"}},
    {"GL_NV_fence",
     Own,
     "NV",
     {"GenFences", "DeleteFences", "SetFence", "TestFence", "FinishFence", "IsFence", "GetFenceiv"}},
    {"GL_QCOM_driver_control",
     Own,
     "QCOM",
     {"GetDriverControls", "GetDriverControlString", "EnableDriverControl", "DisableDriverControl"}},
    {"GL_QCOM_extended_get",
     Own,
     "QCOM",
     {"ExtGetTextures", "ExtGetBuffers", "ExtGetRenderbuffers", "ExtGetFramebuffers", "ExtGetTexLevelParameteriv",
      "ExtTexObjectStateOverridei", "ExtGetTexSubImage", "ExtGetBufferPointerv"}},
    {"GL_QCOM_extended_get2",
     Own,
     "QCOM",
     {"ExtGetShaders", "ExtGetPrograms", "ExtIsProgramBinary", "ExtGetProgramBinarySource"}},
    {"GL_QCOM_tiled_rendering", Own, "QCOM", {"StartTiling", "EndTiling"}},
    {"GL_QCOM_alpha_test", CoreIfNull, "QCOM", {"AlphaFunc"}},
    {"GL_EXT_discard_framebuffer", CoreIfNull, "EXT", {"DiscardFramebuffer"}},
    {"GL_EXT_discard_framebuffer", FillFrom, "", {"InvalidateFramebuffer"}, "DiscardFramebuffer"},
    {"GL_EXT_multi_draw_arrays", OwnAndFillCore, "EXT", {"MultiDrawArrays"}},
    {"GL_EXT_debug_label", Own, "EXT", {"LabelObject", "GetObjectLabel"}},
    {"GL_EXT_debug_marker", Own, "EXT", {"InsertEventMarker", "PushGroupMarker", "PopGroupMarker"}},
    {"GL_EXT_occlusion_query_boolean", IntoCore, "EXT", kQueries},
    {"GL_EXT_disjoint_timer_query",
     IntoCore,
     "EXT",
     {"GenQueries", "DeleteQueries", "IsQuery", "BeginQuery", "EndQuery", "QueryCounter", "GetQueryiv",
      "GetQueryObjectuiv"}},
    {"GL_EXT_disjoint_timer_query", OwnAndFillCore, "EXT", {"GetQueryObjecti64v", "GetQueryObjectui64v"}},
    {"GL_EXT_separate_shader_objects",
     IntoCore,
     "EXT",
     {"UseProgramStages",          "ActiveShaderProgram",       "CreateShaderProgramv",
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
      "ValidateProgramPipeline",   "GetProgramPipelineInfoLog"}},
    {"GL_EXT_multisampled_render_to_texture", OwnAndCore, "EXT", {"RenderbufferStorageMultisample"}},
    {"GL_EXT_multisampled_render_to_texture", OwnAndFillCore, "EXT", {"FramebufferTexture2DMultisample"}},
    {"GL_EXT_robustness", AsOther, "EXT", {"GetGraphicsResetStatus"}, "ARB"},
    {"GL_EXT_robustness", AsOtherAndFillCore, "EXT", {"ReadnPixels", "GetnUniformfv", "GetnUniformiv"}, "ARB"},
    {"GL_EXT_texture_storage", CoreIfNull, "EXT", {"TexStorage1D", "TexStorage2D", "TexStorage3D"}},
    {"GL_EXT_texture_storage", Own, "EXT", {"TextureStorage1D", "TextureStorage2D", "TextureStorage3D"}},
    {"GL_EXT_map_buffer_range", IntoCore, "EXT", {"MapBufferRange", "FlushMappedBufferRange"}},
    {"GL_EXT_multiview_draw_buffers", Own, "EXT", {"ReadBufferIndexed", "DrawBuffersIndexed", "GetIntegeri_v"}},
    {"GL_EXT_draw_buffers", AsOtherAndFillCore, "EXT", {"DrawBuffers"}, "ARB"},
    {"GL_EXT_instanced_arrays", OwnAndFillCore, "EXT", kAngleInstancing},
    {"GL_EXT_draw_instanced", OwnAndFillCore, "EXT", {"DrawArraysInstanced", "DrawElementsInstanced"}},
    {"GL_EXT_copy_image", OwnAndFillCore, "EXT", {"CopyImageSubData"}},
    {"GL_ANGLE_framebuffer_blit", OwnAndFillCore, "ANGLE", {"BlitFramebuffer"}},
    {"GL_ANGLE_framebuffer_multisample", OwnAndFillCore, "ANGLE", {"RenderbufferStorageMultisample"}},
    {"GL_ANGLE_instanced_arrays", OwnAndFillCore, "ANGLE", kAngleInstancing},
    {"GL_ANGLE_translated_shader_source", Own, "ANGLE", {"GetTranslatedShaderSource"}},
    {"GL_APPLE_framebuffer_multisample", OwnIfNull, "APPLE", {"RenderbufferStorageMultisample"}},
    {"GL_APPLE_framebuffer_multisample",
     FillFrom,
     "",
     {"RenderbufferStorageMultisample"},
     "RenderbufferStorageMultisampleAPPLE"},
    {"GL_APPLE_framebuffer_multisample", OwnIfNull, "APPLE", {"ResolveMultisampleFramebuffer"}},
    {"GL_APPLE_copy_texture_levels", Own, "APPLE", {"CopyTextureLevels"}},
    {"GL_APPLE_sync",
     IntoCore,
     "APPLE",
     {"FenceSync", "IsSync", "DeleteSync", "ClientWaitSync", "WaitSync", "GetInteger64v", "GetSynciv"}},
    {"GL_IMG_multisampled_render_to_texture",
     OwnAndFillCore,
     "IMG",
     {"RenderbufferStorageMultisample", "FramebufferTexture2DMultisample"}},
    {"GL_KHR_debug",
     IntoCore,
     "KHR",
     {"DebugMessageControl", "DebugMessageInsert", "DebugMessageCallback", "GetDebugMessageLog", "GetPointerv",
      "PushDebugGroup", "PopDebugGroup", "ObjectLabel", "GetObjectLabel", "ObjectPtrLabel", "GetObjectPtrLabel"}},
    {"GL_KHR_blend_equation_advanced", Own, "KHR", {"BlendBarrier"}},
    {"GL_KHR_blend_equation_advanced_coherent", Own, "KHR", {"BlendBarrier"}},
    {"GL_INTEL_performance_query",
     Own,
     "INTEL",
     {"GetFirstPerfQueryId", "GetNextPerfQueryId", "GetPerfQueryIdByName", "GetPerfQueryInfo", "GetPerfCounterInfo",
      "CreatePerfQuery", "DeletePerfQuery", "BeginPerfQuery", "EndPerfQuery", "GetPerfQueryData"}},
    {"GL_NV_coverage_sample", Own, "NV", {"CoverageMask", "CoverageOperation"}},
    {"GL_NV_draw_buffers", OwnAndFillCore, "NV", {"DrawBuffers"}},
    {"GL_NV_read_buffer", OwnAndFillCore, "NV", {"ReadBuffer"}},
    {"GL_NV_draw_texture", Own, "NV", {"DrawTexture"}},
    {"GL_NV_3dvision_settings", Own, "NV", {"StereoParameterf", "StereoParameteri"}},
    {"GL_NV_texture_array",
     OwnAndFillCore,
     "NV",
     {"TexImage3D", "TexSubImage3D", "CopyTexSubImage3D", "CompressedTexImage3D", "CompressedTexSubImage3D",
      "FramebufferTextureLayer"}},
    {"GL_NV_draw_instanced", OwnAndFillCore, "NV", {"DrawArraysInstanced", "DrawElementsInstanced"}},
    {"GL_NV_framebuffer_blit", OwnAndFillCore, "NV", {"BlitFramebuffer"}},
    {"GL_NV_framebuffer_multisample", OwnAndFillCore, "NV", {"RenderbufferStorageMultisample"}},
    {"GL_NV_instanced_arrays", OwnAndFillCore, "NV", {"VertexAttribDivisor"}},
    {"GL_NV_copy_buffer", OwnAndFillCore, "NV", {"CopyBufferSubData"}},
    {"GL_NV_non_square_matrices",
     OwnAndFillCore,
     "NV",
     {"UniformMatrix2x3fv", "UniformMatrix3x2fv", "UniformMatrix2x4fv", "UniformMatrix4x2fv", "UniformMatrix3x4fv",
      "UniformMatrix4x3fv"}},
    {"GL_NV_blend_equation_advanced", Own, "NV", {"BlendParameteri", "BlendBarrier"}},
    {"GL_NV_blend_equation_advanced_coherent", Own, "NV", {"BlendParameteri", "BlendBarrier"}},
    {"GL_NV_polygon_mode", IntoCore, "NV", {"PolygonMode"}},
};

/// The extensions whose handler raises a byte besides its fetches.
constexpr std::pair<std::string_view, std::size_t> kFetchingBytes[] = {
    {"GL_OES_texture_cube_map", offsetof(__Caps::GLES, OES_texture_cube_map)},
    {"GL_EXT_texture_storage", offsetof(__Caps::GLES, EXT_texture_storage)},
};

/// One handler for each extension of the rows, which runs its rows in their order.
void AddGLESFetches(Table& table) {
  // Walks the rows to find the distinct extensions. GL_EXT_discard_framebuffer has two rows: the
  // first registers the handler, the second is skipped here but still runs, because the handler
  // scans all rows when it is called.
  for (const FetchRow& first : kGLESFetches) {
    // Also skips a name that AddBytes registered before, whose fetch rows would then never run. An
    // extension that needs both a byte and fetches therefore belongs in kFetchingBytes and not in
    // the list of byte names.
    if (table.contains(first.extension)) continue;
    // The size itself is no valid position and stands for "no byte"; the handler tests for it
    // before it writes.
    std::size_t byte = sizeof(Caps.bytes);
    for (const auto& [extension, index] : kFetchingBytes) {
      if (extension == first.extension) byte = index;
    }
    // The view and the index are copied into the handler, since `first` and `byte` are gone by the
    // time it runs. The view points at a literal, and the rows have static storage.
    table.emplace(first.extension, [extension = first.extension, byte](ProcAddressGetter get) {
      if (byte < sizeof(Caps.bytes)) Caps.bytes[byte] = 1;
      for (const FetchRow& row : kGLESFetches) {
        if (row.extension == extension) Run(row, get);
      }
    });
  }
}

// Here each extension must have a single row: the table takes one handler per row, and a second
// one for the same name would be ignored by emplace.
const FetchRow kWebGLFetches[] = {
    {"GL_OES_vertex_array_object", IntoCore, "OES", kVertexArrayObject},
    {"GL_ANGLE_instanced_arrays", OwnAndFillCore, "ANGLE", kAngleInstancing},
};

// These positions are unrelated to those of the other two tables although they index the same
// bytes. Byte 0 is raised by "GL_OES_texture_float" here and by "GL_ARB_texture_cube_map" on
// desktop GL, so a byte can be read only with the interface in mind.
const Table& WebGLTable() {
  static const Table kTable = [] {
    Table table;
    AddBytes(table,
             {"GL_OES_texture_float", "GL_OES_texture_half_float", "GL_OES_standard_derivatives",
              "GL_WEBGL_debug_renderer_info", "GL_WEBGL_depth_texture", "GL_OES_element_index_uint",
              "GL_EXT_texture_filter_anisotropic", "GL_EXT_color_buffer_half_float", "GL_WEBGL_color_buffer_float",
              "GL_EXT_frag_depth", "GL_EXT_sRGB", "GL_OES_texture_float_linear", "GL_OES_texture_half_float_linear",
              "GL_EXT_blend_minmax", "GL_EXT_shader_texture_lod", "GL_EXT_color_buffer_float"});
    for (const FetchRow& row : kWebGLFetches) {
      // Capturing the row by reference is sound because kWebGLFetches has static storage and
      // outlives the table's use.
      table.emplace(row.extension, [&row](ProcAddressGetter get) { Run(row, get); });
    }
    return table;
  }();
  return kTable;
}

// Assembled in three steps: the names with a byte of their own, the names that share a byte, and
// the fetch rows. The rows come last because AddGLESFetches passes over names that are present
// already. The blanks in the list keep their positions free, so that the names after them do not
// move.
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
    // Either of the two extensions raises this byte, so a reader of Caps cannot tell float from
    // half-float support by it. When the driver lists both, the second merely writes 1 again.
    table.emplace("GL_OES_texture_half_float", Byte(offsetof(__Caps::GLES, OES_texture_float)));
    // Shares its byte with "GL_OES_depth_texture" in the same way.
    table.emplace("GL_ANGLE_depth_texture", Byte(offsetof(__Caps::GLES, OES_depth_texture)));
    AddGLESFetches(table);
    return table;
  }();
  return kTable;
}

void Dispatch(const Table& table, const std::string& name, ProcAddressGetter getter) {
  // The string converts to a view for the lookup, and the match is exact and case-sensitive. The
  // getter goes to the handler unchecked, so it must be callable whenever the name has fetch rows.
  const auto found = table.find(name);
  if (found != table.end()) found->second(getter);
}

}  // namespace

// Logs before the lookup, so names without a handler show up in the log too.
void OnGLExtension(const std::string& name, ProcAddressGetter getter) {
  log::Log(LogChannel, 0, "GL Extension %s", name.c_str());
  Dispatch(GLTable(), name, getter);
}

void OnWebGLExtension(const std::string& name, ProcAddressGetter getter) {
  // The keys of the WebGL table all begin with "GL_", so this return loses no handler; it only
  // keeps the unprefixed names out of the log.
  if (!name.starts_with("GL_")) return;
  log::Log(LogChannel, 0, "WebGL Extension %s", name.c_str());
  Dispatch(WebGLTable(), name, getter);
}

// The one handler of the three whose table mixes bytes, shared bytes and multi-row fetches.
// Calling it twice with the same name raises the same byte again and repeats the fetches under
// their policies.
void OnGLESExtension(const std::string& name, ProcAddressGetter getter) {
  log::Log(LogChannel, 0, "GLES Extension %s", name.c_str());
  Dispatch(GLESTable(), name, getter);
}

}  // namespace halvo::gl
