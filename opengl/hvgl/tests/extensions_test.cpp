/*
 * Runs the extension handlers and the Support predicates without any GL context. The fake getter
 * returns, as the address of a function, the address of that function's name, so a test can read
 * from a table entry which name filled it. The function table, Caps, CurrentInterface,
 * CurrentVersion and the Asked list are shared by the whole process; the fixture clears the table,
 * Caps and the list before each test, and tests of the predicates write interface and version
 * themselves.
 */
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "hvgl/caps.h"
#include "hvgl/entry_points.h"
#include "hvgl/extensions.h"
#include "testkit/log_capture.h"

namespace halvo::gl {
namespace {

using ::testing::Each;
using ::testing::HasSubstr;
using ::testing::Not;

/// A getter that gives each name an address of its own: the address of a character of a per-name string.
std::vector<std::string>& Asked() {
  // The names requested since the last clear, in order. Tests use it to see that a handler asked
  // for something, or did not.
  static std::vector<std::string> asked;
  return asked;
}
void* FakeGetter(const char* name) {
  // Each string has its own allocation, because a short string keeps its characters inside the
  // object and would move when the vector grows. The list is never cleared, so an address in the
  // table stays readable.
  static std::vector<std::unique_ptr<std::string>> names;
  names.push_back(std::make_unique<std::string>(name));
  Asked().push_back(name);
  return names.back()->data();
}
// Reads an entry as text, so it may be given only null or an address from FakeGetter.
std::string NameAt(const void* address) { return address ? static_cast<const char*>(address) : "(null)"; }

class Extensions : public ::testing::Test {
 protected:
  // Handlers fill some entries only when they are empty and only add to the bytes, so what an
  // earlier test left would change the result.
  void SetUp() override {
    ResetInterfaces();
    Caps = {};
    Asked().clear();
  }
  // The entries point at text and not at code, so none of them may outlive the test.
  void TearDown() override { ResetInterfaces(); }
};

TEST_F(Extensions, RaiseTheirBytes) {
  const struct {
    // The three dispatchers number their bytes separately: byte 6 is anisotropic filtering for
    // desktop GL, but floating-point textures for GLES, where the half-float name raises it as
    // well.
    void (*dispatch)(const std::string&, ProcAddressGetter);
    const char* name;
    std::size_t byte;
  } cases[] = {
      {OnGLExtension, "GL_ARB_texture_cube_array", 9},   {OnGLExtension, "GL_EXT_texture_filter_anisotropic", 6},
      {OnWebGLExtension, "GL_WEBGL_depth_texture", 4},   {OnWebGLExtension, "GL_EXT_color_buffer_float", 15},
      {OnGLESExtension, "GL_OES_texture_half_float", 6}, {OnGLESExtension, "GL_OES_texture_float", 6},
      {OnGLESExtension, "GL_ANGLE_depth_texture", 10},   {OnGLESExtension, "GL_EXT_texture_storage", 22},
      {OnGLESExtension, "GL_OES_texture_cube_map", 0},   {OnGLESExtension, "GL_EXT_texture_cube_map_array", 32},
  };
  for (const auto& c : cases) {
    // Cleared for each case, or the byte of the case before would still be up.
    Caps = {};
    c.dispatch(c.name, FakeGetter);
    // Looks at the whole array, so a handler that raises a second byte fails as well as one that
    // raises the wrong one.
    for (std::size_t byte = 0; byte < sizeof Caps.bytes; ++byte) {
      EXPECT_EQ(Caps.bytes[byte], byte == c.byte ? 1 : 0) << c.name << " byte " << byte;
    }
  }
}

TEST_F(Extensions, IgnoreNamesTheyDoNotKnow) {
  testkit::LogCapture log;
  // The WebGL handler knows its names with the GL_ prefix, as in the test above, so this one
  // without it is unknown.
  OnWebGLExtension("WEBGL_depth_texture", FakeGetter);
  OnGLExtension("GL_ARB_texture_cube_map_array", FakeGetter);  // The registry's name; the table knows another.
  // Names are compared with their case, so the lower-case vendor part does not match.
  OnGLESExtension("GL_oes_texture_float", FakeGetter);
  EXPECT_THAT(Caps.bytes, Each(0));
  // An unknown name neither raises a byte nor fetches a function.
  EXPECT_TRUE(Asked().empty());
  // The two handlers treat unknown names differently: the WebGL one leaves no line, while the
  // desktop one logs the name.
  EXPECT_THAT(log.Lines(), Not(::testing::Contains(HasSubstr("WEBGL_depth_texture"))));
  EXPECT_THAT(log.Lines(), ::testing::Contains(HasSubstr("GL Extension GL_ARB_texture_cube_map_array")));
}

TEST_F(Extensions, FillTheTableAsEachHandlerSays) {
  // Into the core names, replacing what they held.
  BindVertexArray = reinterpret_cast<PFNGLBINDVERTEXARRAYPROC>(FakeGetter("glBindVertexArray"));
  OnGLESExtension("GL_OES_vertex_array_object", FakeGetter);
  // The entry held glBindVertexArray before, so this handler overwrites the core name even when it
  // is filled.
  EXPECT_EQ(NameAt(reinterpret_cast<void*>(BindVertexArray)), "glBindVertexArrayOES");
  EXPECT_EQ(NameAt(reinterpret_cast<void*>(IsVertexArray)), "glIsVertexArrayOES");

  // Own entries, and the core name only where it was empty: the first address stays.
  OnGLESExtension("GL_NV_framebuffer_blit", FakeGetter);
  // The order matters: NV comes first and fills the empty BlitFramebuffer, and ANGLE then finds it
  // taken. The other way round the last check would see the ANGLE name.
  OnGLESExtension("GL_ANGLE_framebuffer_blit", FakeGetter);
  EXPECT_EQ(NameAt(reinterpret_cast<void*>(BlitFramebufferNV)), "glBlitFramebufferNV");
  EXPECT_EQ(NameAt(reinterpret_cast<void*>(BlitFramebufferANGLE)), "glBlitFramebufferANGLE");
  EXPECT_EQ(NameAt(reinterpret_cast<void*>(BlitFramebuffer)), "glBlitFramebufferNV");

  // Core names that are filled stay untouched and are not even asked for.
  FramebufferTexture2D = reinterpret_cast<PFNGLFRAMEBUFFERTEXTURE2DPROC>(FakeGetter("glFramebufferTexture2D"));
  // Forgets the request made by the line above, so that the list holds only what the handler asks
  // for.
  Asked().clear();
  OnGLESExtension("GL_OES_framebuffer_object", FakeGetter);
  EXPECT_EQ(NameAt(reinterpret_cast<void*>(FramebufferTexture2D)), "glFramebufferTexture2D");
  EXPECT_THAT(Asked(), Not(::testing::Contains("glFramebufferTexture2DOES")));
  // GenerateMipmap was still empty, so the same handler that left FramebufferTexture2D alone fills
  // this one.
  EXPECT_EQ(NameAt(reinterpret_cast<void*>(GenerateMipmap)), "glGenerateMipmapOES");

  // Entries under other names.
  OnGLESExtension("GL_EXT_discard_framebuffer", FakeGetter);
  EXPECT_EQ(NameAt(reinterpret_cast<void*>(DiscardFramebuffer)), "glDiscardFramebufferEXT");
  // One extension function serves two entries, so callers of either name reach it.
  EXPECT_EQ(NameAt(reinterpret_cast<void*>(InvalidateFramebuffer)), "glDiscardFramebufferEXT");
  OnGLESExtension("GL_OES_sample_shading", FakeGetter);
  EXPECT_EQ(NameAt(reinterpret_cast<void*>(MinSampleShadingARB)), "glMinSampleShadingOES");
  EXPECT_EQ(NameAt(reinterpret_cast<void*>(MinSampleShading)), "glMinSampleShadingOES");
  OnGLESExtension("GL_EXT_robustness", FakeGetter);
  EXPECT_EQ(NameAt(reinterpret_cast<void*>(ReadnPixels)), "glReadnPixelsEXT");
  // The EXT function goes into the entry with the ARB suffix; the suffix of an entry does not tell
  // which extension filled it.
  EXPECT_EQ(NameAt(reinterpret_cast<void*>(GetGraphicsResetStatusARB)), "glGetGraphicsResetStatusEXT");
}

TEST_F(Extensions, EveryHandlerNamesEntriesOfTheTable) {
  // Any misspelt entry name in a handler is logged as missing from the table.
  const char* const gles[] = {"GL_OES_blend_equation_separate",
                              "GL_OES_blend_func_separate",
                              "GL_OES_blend_subtract",
                              "GL_OES_framebuffer_object",
                              "GL_OES_point_size_array",
                              "GL_OES_single_precision",
                              "GL_OES_texture_cube_map",
                              "GL_OES_mapbuffer",
                              "GL_OES_texture_3D",
                              "GL_OES_get_program_binary",
                              "GL_OES_vertex_array_object",
                              "GL_OES_sample_shading",
                              "GL_OES_texture_storage_multisample_2d_array",
                              "GL_AMD_performance_monitor",
                              "GL_NV_fence",
                              "GL_QCOM_driver_control",
                              "GL_QCOM_extended_get",
                              "GL_QCOM_extended_get2",
                              "GL_QCOM_tiled_rendering",
                              "GL_QCOM_alpha_test",
                              "GL_EXT_discard_framebuffer",
                              "GL_EXT_multi_draw_arrays",
                              "GL_EXT_debug_label",
                              "GL_EXT_debug_marker",
                              "GL_EXT_occlusion_query_boolean",
                              "GL_EXT_disjoint_timer_query",
                              "GL_EXT_separate_shader_objects",
                              "GL_EXT_multisampled_render_to_texture",
                              "GL_EXT_robustness",
                              "GL_EXT_texture_storage",
                              "GL_EXT_map_buffer_range",
                              "GL_EXT_multiview_draw_buffers",
                              "GL_EXT_draw_buffers",
                              "GL_EXT_instanced_arrays",
                              "GL_EXT_draw_instanced",
                              "GL_EXT_copy_image",
                              "GL_ANGLE_framebuffer_blit",
                              "GL_ANGLE_framebuffer_multisample",
                              "GL_ANGLE_instanced_arrays",
                              "GL_ANGLE_translated_shader_source",
                              "GL_APPLE_framebuffer_multisample",
                              "GL_APPLE_copy_texture_levels",
                              "GL_APPLE_sync",
                              "GL_IMG_multisampled_render_to_texture",
                              "GL_KHR_debug",
                              "GL_KHR_blend_equation_advanced",
                              "GL_KHR_blend_equation_advanced_coherent",
                              "GL_INTEL_performance_query",
                              "GL_NV_coverage_sample",
                              "GL_NV_draw_buffers",
                              "GL_NV_read_buffer",
                              "GL_NV_draw_texture",
                              "GL_NV_3dvision_settings",
                              "GL_NV_texture_array",
                              "GL_NV_draw_instanced",
                              "GL_NV_framebuffer_blit",
                              "GL_NV_framebuffer_multisample",
                              "GL_NV_instanced_arrays",
                              "GL_NV_copy_buffer",
                              "GL_NV_non_square_matrices",
                              "GL_NV_blend_equation_advanced",
                              "GL_NV_blend_equation_advanced_coherent",
                              "GL_NV_polygon_mode"};
  // Capturing starts before the first handler runs, so a complaint from any of them is seen by the
  // check at the end.
  testkit::LogCapture log;
  for (const char* name : gles) {
    // The list grows through the whole loop, so only the difference tells what this one handler
    // asked for. A name that no handler knows would add nothing and fail here.
    const std::size_t before = Asked().size();
    OnGLESExtension(name, FakeGetter);
    EXPECT_GT(Asked().size(), before) << name << " fetched nothing";
  }
  // WebGL has its own dispatcher, so names that GLES has covered are run again through it.
  OnWebGLExtension("GL_OES_vertex_array_object", FakeGetter);
  OnWebGLExtension("GL_ANGLE_instanced_arrays", FakeGetter);
  EXPECT_THAT(log.Lines(), Not(::testing::Contains(HasSubstr("entry-point table has no"))));
  // The getter answers every name, so an empty entry would mean that the handler had not stored
  // the address.
  EXPECT_EQ(NameAt(reinterpret_cast<void*>(VertexAttribDivisorANGLE)), "glVertexAttribDivisorANGLE");
}

TEST_F(Extensions, PredicatesFollowInterfaceVersionAndBytes) {
  CurrentInterface = GLInterface::GLES;
  CurrentVersion = 200;
  EXPECT_EQ(SupportNPOT(), NPOT::Limited);
  // The bytes raise the answer step by step: without them ES 2 is Limited, this one gives mipmaps
  // for 2D textures, and the next gives Full although this one stays set.
  Caps.gles.NV_texture_npot_2D_mipmap = 1;
  EXPECT_EQ(SupportNPOT(), NPOT::Mipmapped2D);
  Caps.gles.OES_texture_npot = 1;
  EXPECT_EQ(SupportNPOT(), NPOT::Full);
  EXPECT_FALSE(SupportTextureBorderClamp());
  // False at 200 with no byte for it, and true at 310 below: for GLES the version alone is enough.
  EXPECT_FALSE(SupportCubeMapArray());
  CurrentVersion = 310;  // Only a client writes this for GLES.
  EXPECT_TRUE(SupportCubeMapArray());

  CurrentInterface = GLInterface::WebGL;
  CurrentVersion = 100;
  EXPECT_TRUE(SupportCubeMapArray());
  // The GLES bytes set above are still up, but do not lift WebGL beyond Limited.
  EXPECT_EQ(SupportNPOT(), NPOT::Limited);
  EXPECT_FALSE(SupportPBO());

  CurrentInterface = GLInterface::GL;
  CurrentVersion = 110;
  EXPECT_TRUE(SupportTextureBorderClamp());
  EXPECT_FALSE(SupportCubeMapArray());
  // At version 110 the desktop answer was false, so the byte alone makes it true.
  Caps.gl.ARB_texture_cube_array = 1;
  EXPECT_TRUE(SupportCubeMapArray());
  EXPECT_FALSE(SupportBlendMinMax());

  CurrentInterface = GLInterface::None;
  // The highest version used here, with bytes still raised from above: without an interface
  // neither of them counts, and the predicates say no.
  CurrentVersion = 460;
  EXPECT_FALSE(SupportTextureBorderClamp());
  EXPECT_FALSE(SupportCubeMapArray());
  EXPECT_EQ(SupportNPOT(), NPOT::None);
}

}  // namespace
}  // namespace halvo::gl
