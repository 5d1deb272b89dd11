/*
 * Checks how the entry-point table is loaded and cleared for each kind of interface, and what
 * version, profile and system are recorded with it. The context tests make a context current,
 * empty the table, load it and then look at which entries are filled. Table and Current values are
 * shared by the whole process, and a load does not empty entries it has no function for, so the
 * clearing has to come before the load.
 */
#include <gmock/gmock.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "contexts.h"
#include "hvgl/caps.h"
#include "hvgl/entry_points.h"
#include "hvgl/interface.h"
#include "testkit/log_capture.h"

namespace halvo::gl {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using testing::MakeDesktopContext;
using testing::MakeESContext;

/// The driver's own answer, asked without the table.
std::string DriverString(ProcAddressGetter getter, GLenum name) {
  // Needs a current context, since glGetString has no text to give without one.
  const auto get_string = reinterpret_cast<PFNGLGETSTRINGPROC>(getter("glGetString"));
  return reinterpret_cast<const char*>(get_string(name));
}

TEST(Interface, ParsesVersionTexts) {
  // The number is the major version times 100 plus the first minor digit times 10, so "4.10" gives
  // 400 + 10 = 410. Leading blanks are skipped, a missing or unreadable minor counts as 0, and
  // text that does not start with a number gives 0.
  const struct {
    const char* text;
    std::uint32_t version;
  } cases[] = {{"4.6.0 NVIDIA 535.54", 460},
               {"3.1 Mesa 22.3.6", 310},
               {"2.1", 210},
               {"4.10", 410},
               {"3.0 Mesa", 300},
               {"  3.3", 330},
               {"4", 400},
               {"Mesa 4.5", 0},
               {"", 0},
               {"2.x", 200}};
  for (const auto& c : cases) EXPECT_EQ(ParseGLVersion(c.text), c.version) << c.text;
}

TEST(Interface, NamesItsEnumerations) {
  EXPECT_STREQ(GetInterfaceName(GLInterface::WebGL), "WebGL");
  // A value cast from outside the enumeration must still get a usable name, never a read past the
  // known ones.
  EXPECT_STREQ(GetInterfaceName(static_cast<GLInterface>(4)), "None");
  EXPECT_STREQ(GetProfileName(GLProfile::Compat), "Compat");
  EXPECT_STREQ(GetProfileName(static_cast<GLProfile>(3)), "None");
  EXPECT_STREQ(GetSystemName(GLSystem::GLX), "GLX");
  EXPECT_STREQ(GetSystemName(static_cast<GLSystem>(7)), "None");
}

TEST(Interface, ValuesOutsideTheEnumerationFailAndClear) {
  // Starts from a version other than 0, so that the clearing by the failed load can be seen.
  CurrentVersion = 330;
  EXPECT_FALSE(InitInterfaces(static_cast<GLInterface>(7), 0, nullptr));
  EXPECT_EQ(CurrentVersion, 0u);
  // None is a valid request: it succeeds and loads nothing, unlike the unknown value 7 above.
  EXPECT_TRUE(InitInterfaces(GLInterface::None, 0, nullptr));
  EXPECT_EQ(CurrentInterface, GLInterface::None);
}

TEST(Interface, ESOneFailsWithoutLoadingAnything) {
  EXPECT_FALSE(LoadGLES1Interfaces());
  // 150 lies below 200 and so counts as ES 1, which is refused.
  EXPECT_FALSE(InitInterfaces(GLInterface::GLES, 150, nullptr));
  EXPECT_EQ(CurrentInterface, GLInterface::None);
  EXPECT_EQ(ActiveTexture, nullptr);
}

TEST(Interface, DesktopCoreAgreesWithTheDriver) {
  const auto context = MakeDesktopContext(true);
  ASSERT_TRUE(context && context->MakeCurrent(true));
  ClearInterfaceState();             // A load keeps what an earlier interface filled in the table.
  CurrentProfile = GLProfile::Core;  // What the context code records for a core context.
  ASSERT_TRUE(InitInterfaces(GLInterface::GL, 0, context->Getter()));

  EXPECT_EQ(CurrentInterface, GLInterface::GL);
  EXPECT_EQ(CurrentVersion, ParseGLVersion(DriverString(context->Getter(), 0x1F02).c_str()));
  // A driver may give a newer version than the one asked for, so the exact value is compared with
  // its own text and only the lower bound is fixed.
  EXPECT_GE(CurrentVersion, 330u);
  EXPECT_EQ(CurrentProfile, GLProfile::Core);
  // Both groups of the desktop table are filled, and GLEW's glMemoryBarrier lands in its renamed entry.
  EXPECT_NE(Viewport, nullptr);
  EXPECT_NE(BindBuffer, nullptr);
  EXPECT_NE(MemoryBarrierGL, nullptr);

  ResetInterfaces();
  EXPECT_EQ(Viewport, nullptr);
  EXPECT_EQ(BindBuffer, nullptr);
  EXPECT_EQ(MemoryBarrierGL, nullptr);
  EXPECT_EQ(CurrentInterface, GLInterface::GL);  // Only the table goes.
}

TEST(Interface, ESTwoLoadsOnlyItsList) {
  const auto context = MakeESContext(2);
  ASSERT_TRUE(context && context->MakeCurrent(true));
  ResetInterfaces();  // A load keeps what an earlier interface filled in the table.
  ASSERT_TRUE(LoadGLES2Interfaces());
  EXPECT_NE(ActiveTexture, nullptr);
  EXPECT_NE(ShaderBinary, nullptr);
  // Vertex arrays came to ES with 3.0, so the ES 2 list leaves this entry empty.
  EXPECT_EQ(BindVertexArray, nullptr);
  EXPECT_EQ(MemoryBarrierGL, nullptr);
}

TEST(Interface, ESThreeLoadsMemoryBarrierUnderItsRenamedEntry) {
  const auto context = MakeESContext(3);
  ASSERT_TRUE(context && context->MakeCurrent(true));
  ClearInterfaceState();
  // Asks for 3.2 and gets 300 recorded: the minor part of the request is dropped.
  ASSERT_TRUE(InitInterfaces(GLInterface::GLES, 320, context->Getter()));
  EXPECT_EQ(CurrentInterface, GLInterface::GLES);
  EXPECT_EQ(CurrentVersion, 300u);  // The request decides, never the driver.
  EXPECT_EQ(CurrentProfile, GLProfile::None);
  // glMemoryBarrier came to ES with 3.1, yet the recorded version is 300. A filled entry therefore
  // says nothing about CurrentVersion.
  EXPECT_NE(MemoryBarrierGL, nullptr);
  EXPECT_NE(BindVertexArray, nullptr);
}

TEST(Interface, WebGLOneTakesTheESTwoList) {
  // WebGL 1 is modelled on ES 2.0, so an ES 2 context can stand in for it.
  const auto context = MakeESContext(2);
  ASSERT_TRUE(context && context->MakeCurrent(true));
  ClearInterfaceState();
  ASSERT_TRUE(InitInterfaces(GLInterface::WebGL, 100, nullptr));
  EXPECT_EQ(CurrentInterface, GLInterface::WebGL);
  EXPECT_EQ(CurrentVersion, 100u);
  EXPECT_EQ(CurrentSystem, GLSystem::WebGL);
  EXPECT_EQ(CurrentSystemVersion, 100u);
  EXPECT_EQ(BindVertexArray, nullptr);  // No getter, so no extension filled it.

  // Asking for None undoes the load as a whole: interface, version, system and table entries.
  ASSERT_TRUE(InitInterfaces(GLInterface::None, 0, nullptr));
  EXPECT_EQ(CurrentInterface, GLInterface::None);
  EXPECT_EQ(CurrentVersion, 0u);
  EXPECT_EQ(CurrentSystem, GLSystem::None);
  EXPECT_EQ(CurrentSystemVersion, 0u);
  EXPECT_EQ(ActiveTexture, nullptr);
}

}  // namespace
}  // namespace halvo::gl
