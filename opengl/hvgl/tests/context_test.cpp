/*
 * Makes real contexts through the one GLContextMgr of the process and checks what that leaves
 * behind: the ids, CurrentInterface and CurrentVersion, the loaded GL functions and the states
 * cache of a context. The usual path is a window, Init, then Create, which makes the new context
 * current on the calling thread and fills the function table, so GL calls such as GetString come
 * after it. A capture is set before the Present that is to deliver it. Tests that change the
 * driver's or the display's environment run in a process of their own, since both are settled once
 * per process.
 */
#include <gmock/gmock.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "hvgl/context.h"
#include "hvgl/entry_points.h"
#include "hvgl/hooks.h"
#include "hvgl/interface.h"
#include "hvgl/states_cache.h"
#include "hvimage/format_literal.h"
#include "hvimage/surface.h"
#include "managed_window.h"
#include "platform/wgl.h"
#include "platform/window.h"
#include "testkit/log_capture.h"
#include "testkit/process.h"
#include "testkit/process_state.h"

namespace halvo::gl {
namespace {

using testing::ConfigFor;
using testing::DrawAsymmetricPicture;
using testing::Keeper;
using testing::kHeight;
using testing::Kind;
using testing::kWidth;
using testing::Pixel;
using Window = testing::ManagedWindow;

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

constexpr GLenum GL_VERSION = 0x1F02;
constexpr GLenum GL_TEXTURE_2D = 0x0DE1;

/// The manager lives as long as the process: a test that stopped half-way leaves no context to the next.
class Contexts : public ::testing::TestWithParam<Kind> {
 protected:
  // The null check is for a test that ended before its Init. DestroyAll takes clones and the main
  // context together, so the order that Destroy asks for need not be known here.
  void TearDown() override {
    if (GLContextMgr* const manager = GLContextMgr::Instance()) manager->DestroyAll();
  }
};

TEST_P(Contexts, DrawAndCaptureAFrameTheRightWayUp) {
  const Window window;
  // Capturing starts before Create, so that a failed creation can print the manager's own reason
  // in the assertion below.
  const testkit::LogCapture log;
  GLContextMgr* const manager = GLContextMgr::Init();
  GLContextConfig config = ConfigFor(GetParam(), window.Handle());
  const unsigned id = manager->Create(&config);
  ASSERT_NE(id, 0u) << ::testing::PrintToString(log.Lines());
  EXPECT_EQ(manager->MainContext(), id);
  EXPECT_EQ(manager->CurrentThreadContext(), id);
  EXPECT_EQ(manager->Window(), window.Handle());
  // Create sets the process-wide interface, and the branches below depend on it: it tells which
  // family of functions the table now holds.
  EXPECT_EQ(CurrentInterface, GetParam().interface);

  const std::string version = reinterpret_cast<const char*>(GetString(GL_VERSION));
  if (GetParam().interface == GLInterface::GL) {
    EXPECT_EQ(CurrentSystem, GLSystem::WGL);
    EXPECT_EQ(CurrentVersion, ParseGLVersion(version.c_str()));
    // A desktop request that is not for a core profile has to end as Compat, not as None.
    EXPECT_EQ(CurrentProfile, GetParam().profile == GLProfile::Core ? GLProfile::Core : GLProfile::Compat);
    if (GetParam().profile == GLProfile::Core) {
      // Versions are major times 100 plus minor times 10, so 320 is OpenGL 3.2, the first version
      // with profiles.
      EXPECT_GE(CurrentVersion, 320u);
    }
  } else {
    EXPECT_EQ(CurrentSystem, GLSystem::EGL);
    EXPECT_THAT(version, StartsWith("OpenGL ES 3"));  // Mesa's newest, for a request of 2 as of 3.
    // For OpenGL ES the manager keeps the version that was asked for, not the one in the driver's
    // string: Es2 leaves 200 here although the string says 3.
    EXPECT_EQ(CurrentVersion, GetParam().version);
  }
  // Every unit that ActiveTexture takes, which is more than one stage's.
  GLint units = 0;
  GetIntegerv(0x8B4D, &units);  // GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS
  EXPECT_GT(units, 32);
  // The cache has to be as large as the driver's limit, or a bind to a high unit would have no
  // slot in it.
  EXPECT_EQ(manager->Info(id)->states->unit_count, static_cast<std::uint32_t>(units));

  DrawAsymmetricPicture();
  const auto keeper = std::make_shared<Keeper>();
  // The capture serves one frame: the next Present hands it over and drops the manager's
  // reference, which is why GetCapture gives null afterwards.
  manager->SetCapture(keeper);
  EXPECT_TRUE(manager->Present());
  EXPECT_EQ(manager->GetCapture(), nullptr);
  ASSERT_EQ(keeper->frames.size(), 1u);
  image::Surface& frame = *keeper->frames[0];
  using namespace image::literals;
  ASSERT_EQ(frame.Format(), "A8R8G8B8"_format);
  ASSERT_EQ(frame.Width(), kWidth);
  ASSERT_EQ(frame.Height(), kHeight);
  // Pixel gives blue first, so opaque red reads {0, 0, 255, 255}.
  const std::vector<int> red = {0, 0, 255, 255}, green = {0, 255, 0, 255}, blue = {255, 0, 0, 255};
  EXPECT_EQ(Pixel(frame, 0, kHeight - 1), blue);  // The bottom left.
  // GL draws the blue block in its rows 0 to 7, which are rows 31 to 24 of a frame 32 high whose
  // first row is the top one. So (15, 24) is the block's inner corner, and (16, 31) is the first
  // red pixel beside it.
  EXPECT_EQ(Pixel(frame, 15, kHeight - 8), blue);
  EXPECT_EQ(Pixel(frame, 16, kHeight - 1), red);
  EXPECT_EQ(Pixel(frame, 0, 0), red);
  EXPECT_EQ(Pixel(frame, kWidth - 1, 0), green);  // The top right.
  // The green block covers columns 48 to 63 and rows 0 to 7. Its inner corner is (48, 7); column
  // 47 and row 8 are already red.
  EXPECT_EQ(Pixel(frame, kWidth - 16, 7), green);
  EXPECT_EQ(Pixel(frame, kWidth - 17, 7), red);
  EXPECT_EQ(Pixel(frame, kWidth - 1, 8), red);

  // A present without a capture delivers nothing more.
  EXPECT_TRUE(manager->Present());
  EXPECT_EQ(keeper->frames.size(), 1u);

  EXPECT_TRUE(manager->Destroy(id));
  // With the last context gone, the process-wide state goes back to its start: no main id, no
  // interface and an empty function table, so a late GL call would go through a null pointer.
  EXPECT_EQ(manager->MainContext(), 0u);
  EXPECT_EQ(CurrentInterface, GLInterface::None);
  EXPECT_EQ(GetString, nullptr);
}

TEST_P(Contexts, ShareTexturesWithAClonedContextOnAnotherThread) {
  const Window window;
  GLContextMgr* const manager = GLContextMgr::Init();
  GLContextConfig config = ConfigFor(GetParam(), window.Handle());
  const unsigned main = manager->Create(&config);
  ASSERT_NE(main, 0u);
  GLuint texture = 0;
  GenTextures(1, &texture);
  // GenTextures only reserves a name. IsTexture says false until the name has been bound once, so
  // without this bind the check in the clone would fail even with sharing.
  BindTexture(GL_TEXTURE_2D, texture);
  // The commands have to be complete before another context looks at the texture.
  Finish();

  const unsigned clone = manager->Clone();
  // Ids go up by one, and the clone is the second context made here.
  ASSERT_EQ(clone, main + 1);
  // A clone is made without becoming current, and thread 0 stands for no thread.
  EXPECT_EQ(manager->Info(clone)->current_thread, 0u);
  bool shared = false;
  std::string clone_version;
  std::thread([&] {
    // A failed ASSERT leaves only this lambda; the test goes on, and shared, still false, then
    // fails it below.
    ASSERT_TRUE(manager->MakeCurrent(clone, nullptr));
    EXPECT_EQ(manager->CurrentThreadContext(), clone);
    shared = IsTexture(texture);
    clone_version = reinterpret_cast<const char*>(GetString(GL_VERSION));
    // Id 0 releases the thread's context. Without it the clone would still count as current on
    // this thread once the thread has ended.
    EXPECT_TRUE(manager->MakeCurrent(0, nullptr));
  }).join();
  // The join above comes before these reads, so shared and clone_version need no lock.
  EXPECT_TRUE(shared);
  if (GetParam().interface == GLInterface::GLES) {
    EXPECT_THAT(clone_version, StartsWith("OpenGL ES 3"));
  }

  // A context current on another thread stays there.
  std::thread([&] { ASSERT_TRUE(manager->MakeCurrent(clone, nullptr)); }).join();
  // The second thread ended without a release, so the clone still belongs to it and this thread is
  // refused.
  EXPECT_FALSE(manager->MakeCurrent(clone, nullptr));

  EXPECT_FALSE(manager->Destroy(main));  // The main context goes last.
  EXPECT_TRUE(manager->Destroy(clone));
  EXPECT_EQ(manager->Clone(), clone + 1);  // Ids are never given twice.
  // The 7 shows that the list is replaced and not appended to.
  std::vector<unsigned> ids = {7};
  manager->ListAllContext(ids);
  // The destroyed clone is missing, and its id has not gone to the new one: with main as 1, the
  // list is {1, 3}.
  EXPECT_EQ(ids, (std::vector<unsigned>{main, clone + 1}));
  EXPECT_TRUE(manager->DestroyAll());
  manager->ListAllContext(ids);
  EXPECT_TRUE(ids.empty());
}

// Version 0 asks for no particular desktop version, while OpenGL ES needs 200 or 300. The names
// become the ends of the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, Contexts,
                         ::testing::Values(Kind{"WglCore", GLInterface::GL, GLProfile::Core, 0},
                                           Kind{"WglCompatibility", GLInterface::GL, GLProfile::Compat, 0},
                                           Kind{"Es2", GLInterface::GLES, GLProfile::None, 200},
                                           Kind{"Es3", GLInterface::GLES, GLProfile::None, 300}),
                         [](const auto& kind) { return std::string(kind.param.name); });

// A version between 2.0 and 3.0 is OpenGL ES 2 for a clone as for the main context, not OpenGL ES 1.
TEST(Contexts, CloneAnEs2ContextOfAnUnevenVersion) {
  // A plain TEST does not derive from the Contexts fixture, so its TearDown does not run here; the
  // test calls DestroyAll itself.
  const Window window;
  GLContextMgr* const manager = GLContextMgr::Init();
  // 250 lies between the two ES versions of the parameterised tests and shows how the manager
  // rounds: down to 2.
  GLContextConfig config = ConfigFor({"", GLInterface::GLES, GLProfile::None, 250}, window.Handle());
  ASSERT_NE(manager->Create(&config), 0u);
  const unsigned clone = manager->Clone();
  ASSERT_NE(clone, 0u);
  std::string version;
  std::thread([&] {
    ASSERT_TRUE(manager->MakeCurrent(clone, nullptr));
    version = reinterpret_cast<const char*>(GetString(GL_VERSION));
    manager->MakeCurrent(0, nullptr);
  }).join();
  EXPECT_THAT(version, StartsWith("OpenGL ES 3"));  // What Mesa gives for a request of 2.
  EXPECT_TRUE(manager->DestroyAll());
}

// OpenGL ES 1 makes a context, but the layer has no interface for it: the manager gives the id and asks GL nothing.
TEST(Contexts, KeepAContextWithoutAnInterface) {
  const Window window;
  GLContextMgr* const manager = GLContextMgr::Init();
  GLContextConfig config = ConfigFor({"", GLInterface::GLES, GLProfile::None, 100}, window.Handle());
  const unsigned id = manager->Create(&config);
  ASSERT_NE(id, 0u);
  EXPECT_EQ(CurrentInterface, GLInterface::None);
  // The number of units comes from a GL query, which is not made without an interface, so the
  // cache has no units.
  EXPECT_EQ(manager->Info(id)->states->unit_count, 0u);
  const auto keeper = std::make_shared<Keeper>();
  manager->SetCapture(keeper);
  // Present still succeeds and still uses up the capture, but no pixels can be read, so the keeper
  // gets no frame.
  EXPECT_TRUE(manager->Present());
  EXPECT_TRUE(keeper->frames.empty());
  EXPECT_EQ(manager->GetCapture(), nullptr);
  EXPECT_TRUE(manager->Destroy(id));
}

// A renderer may make a context of its own current without the manager, bind there, and come back: the manager's
// context's cache is what its context has, and the next bind reaches GL.
TEST(Contexts, KeepTheCacheWhileTheRendererVisitsAContextOfItsOwn) {
  constexpr GLenum kArrayBuffer = 0x8892, kArrayBufferBinding = 0x8894;
  const Window window;
  GLContextMgr* const manager = GLContextMgr::Init();
  GLContextConfig config = ConfigFor({"", GLInterface::GL, GLProfile::Core, 0}, window.Handle());
  ASSERT_NE(manager->Create(&config), 0u);
  // The hook has to be on before the first direct wglMakeCurrent below, and goes off again once
  // the visits are over.
  HookBindAPI(true);
  const HDC dc = GetDC(window.Handle());
  // Create left the manager's context current on this thread, so its handle can be read here. It
  // is needed to come back without asking the manager.
  const HGLRC managed = wglGetCurrentContext(), visited = wglCreateContext(dc);
  ASSERT_TRUE(managed && visited);
  GLuint buffer = 0;
  GenBuffers(1, &buffer);

  ASSERT_TRUE(wglMakeCurrent(dc, visited));
  // The two contexts share no objects, so elsewhere may well be the same number as buffer. A cache
  // that kept it from the visit would take the later bind of buffer for a repeat and drop it.
  GLuint elsewhere = 0;
  GenBuffers(1, &elsewhere);
  BindBuffer(kArrayBuffer, elsewhere);
  ASSERT_TRUE(wglMakeCurrent(dc, managed));
  // Starting at -1 makes sure that the 0 was written by the query.
  GLint bound = -1;
  GetIntegerv(kArrayBufferBinding, &bound);
  EXPECT_EQ(bound, 0);
  EXPECT_EQ(manager->CurrentThreadContextStatesCache()->array_buffer, 0u);
  BindBuffer(kArrayBuffer, buffer);
  // The answer comes from GL and not from the cache, which proves that the bind was passed on.
  GetIntegerv(kArrayBufferBinding, &bound);
  EXPECT_EQ(bound, static_cast<GLint>(buffer));

  HookBindAPI(false);
  EXPECT_TRUE(wglDeleteContext(visited));
  EXPECT_TRUE(manager->DestroyAll());
}

TEST(Contexts, RefuseWhatTheyCannotDo) {
  const Window window;
  const testkit::LogCapture log;
  GLContextMgr* const manager = GLContextMgr::Init();
  // Releasing is refused as well when the thread has no context, unlike the release after a
  // successful MakeCurrent.
  EXPECT_FALSE(manager->MakeCurrent(0, nullptr));
  EXPECT_FALSE(manager->MakeCurrent(9, nullptr));
  EXPECT_EQ(manager->Clone(9), 0u);
  EXPECT_FALSE(manager->Destroy(9));
  EXPECT_FALSE(manager->Present());
  EXPECT_EQ(manager->Window(), nullptr);
  GLContextConfig config = ConfigFor({"", GLInterface::WebGL, GLProfile::None, 200}, window.Handle());
  EXPECT_EQ(manager->Create(&config), 0u);
  config = ConfigFor({"", GLInterface::GL, GLProfile::Core, 0}, window.Handle());
  ASSERT_NE(manager->Create(&config), 0u);
  // There is one main context at a time; further contexts come from Clone.
  EXPECT_EQ(manager->Create(&config), 0u);
  EXPECT_FALSE(manager->SetWindow(window.Handle()));
  EXPECT_TRUE(manager->DestroyAll());
  // A superset match allows other lines and any order, so only the wording of these refusals is
  // fixed.
  EXPECT_THAT(log.Lines(),
              ::testing::IsSupersetOf({"Current thread has not been bound to any glcontext",
                                       "Failed to MakeCurrent: GLContext 9 doesn't exist!", "Glcontext 9 not exist",
                                       "GLContext 9 not exists", "Main GLContext has already been created.",
                                       "Same window, no need to set."}));
}

TEST(Contexts, FailWithoutADisplay) {
  testkit::InAFreshProcess([] {
    // This has to come before anything opens the display, because the window layer keeps its first
    // connection for the life of the process. No window can be made either, so the config holds
    // null.
    unsetenv("DISPLAY");
    const testkit::LogCapture log;
    GLContextMgr* const manager = GLContextMgr::Init();
    for (const GLInterface interface : {GLInterface::GL, GLInterface::GLES}) {
      GLContextConfig config = ConfigFor({"", interface, GLProfile::None, 300}, nullptr);
      EXPECT_EQ(manager->Create(&config), 0u);
    }
    // An exact match: one line for each interface and nothing after it, so creation stops at the
    // device context.
    EXPECT_THAT(log.Lines(), ::testing::ElementsAre("Failed to GetDC context!", "Failed to GetDC context!"));
  });
}

TEST(Contexts, FailWithoutADesktopDriver) {
  testkit::InAFreshProcess([] {
    // Set before the window opens the display and a driver is loaded; Mesa looks for its drivers
    // in this directory.
    setenv("LIBGL_DRIVERS_PATH", "/missing", 1);
    const Window window;
    const testkit::LogCapture log;
    GLContextConfig config = ConfigFor({"", GLInterface::GL, GLProfile::Core, 0}, window.Handle());
    EXPECT_EQ(GLContextMgr::Init()->Create(&config), 0u);
    EXPECT_THAT(log.Lines(), Contains("Failed to choose WGLContext format!"));
  });
}

TEST(Contexts, FailWithoutAnEsDriver) {
  testkit::InAFreshProcess([] {
    // The EGL loader reads its list of vendors from this variable, so it has to be set before the
    // first EGL call.
    setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/missing.json", 1);
    const Window window;
    const testkit::LogCapture log;
    GLContextConfig config = ConfigFor({"", GLInterface::GLES, GLProfile::None, 300}, window.Handle());
    EXPECT_EQ(GLContextMgr::Init()->Create(&config), 0u);
    EXPECT_THAT(log.Lines(), Contains(HasSubstr("eglGetDisplay")));
  });
}

}  // namespace
}  // namespace halvo::gl
