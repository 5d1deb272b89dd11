/*
 * Checks the format tables, capability queries and driver probes against live contexts, comparing
 * answers with fixed values or with the driver's own extension list. A test that needs a driver
 * makes a context, makes it current, loads the table with InitInterfaces and only then asks,
 * because the answers depend on process-wide state such as CurrentVersion, CurrentProfile and
 * Caps. Tests that override the driver's version run in a process of their own; the others clear
 * or reset what an earlier test left behind.
 */
#include <gmock/gmock.h>

#include <cstdlib>
#include <string>

#include "contexts.h"
#include "hvgl/bugs.h"
#include "hvgl/caps.h"
#include "hvgl/entry_points.h"
#include "hvgl/formats.h"
#include "hvgl/interface.h"
#include "testkit/log_capture.h"
#include "testkit/process_state.h"

namespace halvo::gl {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

constexpr unsigned kRGBA = 0x1908, kRGBA8 = 0x8058, kRed = 0x1903, kR8 = 0x8229, kUnsignedByte = 0x1401;
constexpr unsigned kDepthComponent = 0x1902, kDepthComponent24 = 0x81A6, kUnsignedInt = 0x1405;
constexpr unsigned kUnsignedShort = 0x1403, kBGRA = 0x80E1;

// Gives the internal format first and the sized one second. Both start at 1, which no test
// expects, so the pair of zeros for the unknown format 0x1234 shows that GetInternalFormat wrote
// them.
std::pair<unsigned, unsigned> Internal(unsigned format, unsigned type, bool srgb = false) {
  std::pair<unsigned, unsigned> formats{1, 1};
  GetInternalFormat(format, type, srgb, &formats.first, &formats.second);
  return formats;
}

// Walks the indexed list, which a core context offers in place of the single extension string.
// Names are compared whole, so a longer name with the same start does not count. The context
// behind the getter must be current.
bool DriverHasExtension(ProcAddressGetter getter, const char* name) {
  const auto get_integer = reinterpret_cast<PFNGLGETINTEGERVPROC>(getter("glGetIntegerv"));
  const auto get_string = reinterpret_cast<PFNGLGETSTRINGIPROC>(getter("glGetStringi"));
  GLint count = 0;
  get_integer(0x821D, &count);
  for (GLint i = 0; i < count; ++i) {
    if (std::string(reinterpret_cast<const char*>(get_string(0x1F03, static_cast<GLuint>(i)))) == name) return true;
  }
  return false;
}

TEST(Formats, KnowInternalFormatsWithoutAContext) {
  unsigned format = 0, type = 0;
  EXPECT_TRUE(FromInternalFormat(kDepthComponent24, format, type));
  EXPECT_EQ(format, kDepthComponent);
  EXPECT_EQ(type, kUnsignedInt);
  // The 7 is a marker: a failed lookup must leave the caller's value as it was.
  format = type = 7;
  EXPECT_FALSE(FromInternalFormat(0x1234, format, type));
  EXPECT_EQ(format, 7u);
  EXPECT_FALSE(SupportFilterableFormat(kRGBA8));
}

TEST(Formats, DesktopCoreBelowFourTwoKeepsUnsizedInternalFormats) {
  testkit::InAFreshProcess([] {
    setenv("MESA_GL_VERSION_OVERRIDE", "3.3", 1);  // Read when the driver loads, which each test process does anew.
    const auto context = testing::MakeDesktopContext(true);
    unsetenv("MESA_GL_VERSION_OVERRIDE");
    ASSERT_TRUE(context && context->MakeCurrent(true));
    CurrentProfile = GLProfile::Core;
    ASSERT_TRUE(InitInterfaces(GLInterface::GL, 0, context->Getter()));
    ASSERT_EQ(CurrentVersion, 330u);
    // At 330 the two halves differ: plain RGBA stays the internal format while RGBA8 is offered as
    // the sized one. Red, on the next line, is sized in both.
    EXPECT_EQ(Internal(kRGBA, kUnsignedByte), std::pair(kRGBA, kRGBA8));
    EXPECT_EQ(Internal(kRed, kUnsignedByte), std::pair(kR8, kR8));  // The floating-point step comes first.
    EXPECT_EQ(Internal(0x1234, kUnsignedByte), std::pair(0u, 0u));
    EXPECT_TRUE(SupportTextureCompressFormat(0x8C4F));
    EXPECT_TRUE(SupportRenderableFormat(kRGBA8));
    EXPECT_TRUE(SupportCopyImageFormat(0x83F0));
    // The core profile has no luminance uploads.
    EXPECT_FALSE(SupportTextureFormat(0x1909, kUnsignedByte, false));
    // Capabilities agree with the driver's own extension list.
    EXPECT_EQ(SupportTextureFilterAnisotropic(),
              DriverHasExtension(context->Getter(), "GL_EXT_texture_filter_anisotropic"));
    // Cube map arrays joined desktop core in 4.0, so on a 3.3 context the support can only come
    // from an extension.
    EXPECT_TRUE(SupportCubeMapArray());
  });
}

TEST(Formats, ESTwoKeepsUnsizedInternalFormats) {
  const auto context = testing::MakeESContext(2);
  ASSERT_TRUE(context && context->MakeCurrent(true));
  ResetInterfaces();
  ASSERT_TRUE(InitInterfaces(GLInterface::GLES, 200, nullptr));  // No getter, so no extension fills them.
  ASSERT_NE(RenderbufferStorage, nullptr);                       // Which ES 2.0 has, so the sized formats stay.
  EXPECT_EQ(Internal(kRGBA, kUnsignedByte), std::pair(kRGBA, kRGBA8));
  // BGRA is not an upload format of ES 2.0 itself but of an extension, and this load found none.
  EXPECT_FALSE(SupportTextureFormat(kBGRA, kUnsignedByte, false));
  EXPECT_TRUE(SupportRenderableFormat(0x81A5));
  EXPECT_FALSE(SupportRenderableFormat(kR8));
}

TEST(Formats, ESThreeSizesEverything) {
  const auto context = testing::MakeESContext(3);
  ASSERT_TRUE(context && context->MakeCurrent(true));
  ClearInterfaceState();  // A load keeps what an earlier interface filled in the table.
  ASSERT_TRUE(InitInterfaces(GLInterface::GLES, 300, context->Getter()));
  // The same key gave plain RGBA as internal format under ES 2; here both halves are sized.
  EXPECT_EQ(Internal(kRGBA, kUnsignedByte), std::pair(kRGBA8, kRGBA8));
  EXPECT_EQ(Internal(kDepthComponent, kUnsignedShort), std::pair(0x81A5u, 0x81A5u));
  // ES 3.0 lifts the wrap and mipmap limits that ES 2.0 sets on textures whose sides are not
  // powers of two.
  EXPECT_EQ(SupportNPOT(), NPOT::Full);
}

TEST(Bugs, ProbesRunOnRealDrivers) {
  const auto context = testing::MakeESContext(3);
  ASSERT_TRUE(context && context->MakeCurrent(true));
  ClearInterfaceState();
  ASSERT_TRUE(InitInterfaces(GLInterface::GLES, 300, context->Getter()));
  EXPECT_EQ(Bugs.ActiveUniformArraySize, 0);  // The software driver reports these right.
  EXPECT_EQ(Bugs.ActiveAttributeCount, 0);
  // The source has no version line, and without one GLSL ES 1.00 applies, which has no "in" for
  // vertex inputs. It compiles only if CompileVersionedShader puts a fitting version in front.
  const unsigned shader = CompileVersionedShader(0x8B31, "in vec4 p;\tvoid main() {\tgl_Position = p;\t}");
  EXPECT_NE(shader, 0u);
  DeleteShader(shader);
  EXPECT_EQ(CompileVersionedShader(0x8B31, "this is not a shader"), 0u);
}

TEST(Bugs, OldDesktopVersionsHaveNoShaders) {
  testkit::LogCapture log;
  // No context is needed: the state is set by hand to 1.5, below the 2.0 that brought shaders to
  // desktop core, and DetectBugs must report that and leave the counts at 0.
  CurrentInterface = GLInterface::GL;
  CurrentVersion = 150;
  DetectBugs();
  EXPECT_EQ(Bugs.ActiveUniformArraySize, 0);
  EXPECT_THAT(log.Lines(), Contains(HasSubstr("GLInterface 1 of version 150 not support shader")));
  // Puts the empty state back, so that a later test in this process does not start out as desktop
  // GL 1.5.
  CurrentInterface = GLInterface::None;
  CurrentVersion = 0;
}

TEST(Interface, OldDesktopVersionsTakeTheCompatibilityProfile) {
  testkit::InAFreshProcess([] {
    setenv("MESA_GL_VERSION_OVERRIDE", "3.1", 1);
    const auto context = testing::MakeDesktopContext(false);
    ASSERT_TRUE(context && context->MakeCurrent(true));
    testkit::LogCapture log;
    unsetenv("MESA_GL_VERSION_OVERRIDE");
    ASSERT_TRUE(InitInterfaces(GLInterface::GL, 0, context->Getter()));
    EXPECT_EQ(CurrentVersion, 310u);
    EXPECT_EQ(CurrentProfile, GLProfile::Compat);
    EXPECT_THAT(log.Lines(), Contains(HasSubstr("OpenGL Version 310 is too low, try to update your driver")));
    // The compatibility profile walks the single extension string.
    EXPECT_THAT(log.Lines(), Contains(HasSubstr("GL Extension GL_ARB_texture_float")));
    const auto get_string = reinterpret_cast<PFNGLGETSTRINGPROC>(context->Getter()("glGetString"));
    const std::string extensions = reinterpret_cast<const char*>(get_string(0x1F03));
    // The space in the search text keeps a longer name with the same start from matching. It also
    // relies on the driver ending the name with a space, even when it is the last in the string.
    EXPECT_EQ(SupportTextureFilterAnisotropic(),
              extensions.find("GL_EXT_texture_filter_anisotropic ") != std::string::npos);
    EXPECT_EQ(Caps.gl.ARB_texture_float, extensions.find("GL_ARB_texture_float ") != std::string::npos);
    EXPECT_TRUE(SupportTextureFormat(0x1909, kUnsignedByte, false));  // Luminance, compatibility only.
  });
}

}  // namespace
}  // namespace halvo::gl
