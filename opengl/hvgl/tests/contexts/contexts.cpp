/*
 * Makes off-screen contexts straight from GLX and EGL, without the context manager. Each class has
 * a static Make that returns null on failure and a destructor that releases the context and frees
 * it; CreateShared calls Make again with its own handle as the share. Both kinds can be used in
 * one process, so MakeCurrent of either first releases what the other left on the thread. The X
 * display and the EGL display are opened once, shared by the contexts and not closed here.
 */
#include "contexts.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <mutex>
#include <optional>

#include "platform/window.h"
#include "testkit/process.h"

namespace halvo::gl::testing {

void StartDisplay() {
  static std::optional<testkit::VirtualDisplay> server;  // It lives up to the end of the process.
  static std::once_flag started;
  // The server starts on the first call and not at program start. Threads that call at the same
  // time wait until it is up.
  std::call_once(started, [] { server.emplace(); });
}

namespace {

// GLX

/// The window layer's own connection: the driver keeps state for each connection that it has seen, and a second one
/// to the same server leaves some of it behind at exit.
Display* TestDisplay() {
  // The server has to run before the window layer opens its connection, which it then keeps.
  StartDisplay();
  return static_cast<Display*>(platform::NativeDisplay(nullptr));
}

void* GLXGetter(const char* name) {
  return reinterpret_cast<void*>(glXGetProcAddress(reinterpret_cast<const GLubyte*>(name)));
}

// Inside this namespace the class hides GLX's handle type of the same name, so the handle is
// written ::GLXContext throughout.
class GLXContext final : public TestContext {
 public:
  static std::unique_ptr<GLXContext> Make(bool core, ::GLXContext share) {
    Display* const display = TestDisplay();
    if (!display) return nullptr;
    // Pairs of name and value up to the closing 0. The sizes are minimums, and the pbuffer bit is
    // needed because the context draws into a pbuffer.
    const int config_attributes[] = {GLX_DRAWABLE_TYPE,
                                     GLX_PBUFFER_BIT,
                                     GLX_RENDER_TYPE,
                                     GLX_RGBA_BIT,
                                     GLX_RED_SIZE,
                                     8,
                                     GLX_GREEN_SIZE,
                                     8,
                                     GLX_BLUE_SIZE,
                                     8,
                                     GLX_ALPHA_SIZE,
                                     8,
                                     GLX_DEPTH_SIZE,
                                     24,
                                     0};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), config_attributes, &count);
    if (!configs || count == 0) return nullptr;
    // The object exists before its handles, so an early return below lets the destructor free
    // whichever of them was made.
    auto context = std::make_unique<GLXContext>();
    context->display_ = display;
    context->config_ = configs[0];
    context->core_ = core;
    // This frees only the array; the config copied out of it stays valid.
    XFree(configs);
    using CreateContextAttribs = ::GLXContext (*)(Display*, GLXFBConfig, ::GLXContext, Bool, const int*);
    const auto create = reinterpret_cast<CreateContextAttribs>(GLXGetter("glXCreateContextAttribsARB"));
    const int core_attributes[] = {
        GLX_CONTEXT_MAJOR_VERSION_ARB,    3, GLX_CONTEXT_MINOR_VERSION_ARB, 3, GLX_CONTEXT_PROFILE_MASK_ARB,
        GLX_CONTEXT_CORE_PROFILE_BIT_ARB, 0};
    // Without a version here the driver chooses which compatibility version it gives, while the
    // core list asks for 3.3.
    const int compat_attributes[] = {GLX_CONTEXT_PROFILE_MASK_ARB, GLX_CONTEXT_COMPATIBILITY_PROFILE_BIT_ARB, 0};
    context->context_ = create(display, context->config_, share, True, core ? core_attributes : compat_attributes);
    const int pbuffer_attributes[] = {GLX_PBUFFER_WIDTH, 16, GLX_PBUFFER_HEIGHT, 16, 0};
    context->pbuffer_ = glXCreatePbuffer(display, context->config_, pbuffer_attributes);
    if (!context->context_ || !context->pbuffer_) return nullptr;
    return context;
  }

  ~GLXContext() override {
    // GLX puts off the destruction of a context that is still current, so it is released first.
    if (glXGetCurrentContext() == context_) glXMakeContextCurrent(display_, 0, 0, nullptr);
    if (context_) glXDestroyContext(display_, context_);
    if (pbuffer_) glXDestroyPbuffer(display_, pbuffer_);
  }

  bool MakeCurrent(bool current) override {
    if (!current) return glXMakeContextCurrent(display_, 0, 0, nullptr);
    // A thread has one current context of one window-system interface: an earlier test's may still be there.
    if (eglGetCurrentContext()) eglMakeCurrent(eglGetCurrentDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    // The pbuffer serves for drawing and for reading, so the tests need no window.
    return glXMakeContextCurrent(display_, pbuffer_, pbuffer_, context_);
  }

  // The same profile goes to Make again, and the new context gets a pbuffer of its own.
  std::unique_ptr<TestContext> CreateShared() override { return Make(core_, context_); }

  ProcAddressGetter Getter() const override { return GLXGetter; }

 private:
  // Borrowed from the window layer, so the destructor does not close it.
  Display* display_ = nullptr;
  GLXFBConfig config_ = nullptr;
  ::GLXContext context_ = nullptr;
  GLXPbuffer pbuffer_ = 0;
  bool core_ = false;
};

// EGL

EGLDisplay SurfacelessDisplay() {
  // Opened and initialised once, on first use. A failure is kept too: later calls get
  // EGL_NO_DISPLAY without another try.
  static const EGLDisplay display = [] {
    const auto get_display =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDisplay opened =
        get_display ? get_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr) : EGL_NO_DISPLAY;
    // A display that cannot be initialised is turned into EGL_NO_DISPLAY, so callers have one
    // value to test.
    if (opened != EGL_NO_DISPLAY && !eglInitialize(opened, nullptr, nullptr)) opened = EGL_NO_DISPLAY;
    return opened;
  }();
  return display;
}

void* EGLGetter(const char* name) { return reinterpret_cast<void*>(eglGetProcAddress(name)); }

class ESContext final : public TestContext {
 public:
  static std::unique_ptr<ESContext> Make(int major, EGLContext share) {
    const EGLDisplay display = SurfacelessDisplay();
    // The bound API decides what kind of context eglCreateContext makes.
    if (display == EGL_NO_DISPLAY || !eglBindAPI(EGL_OPENGL_ES_API)) return nullptr;
    const EGLint renderable = major >= 3 ? EGL_OPENGL_ES3_BIT_KHR : EGL_OPENGL_ES2_BIT;
    // No pbuffer is ever made, but without this entry EGL looks for configs that can draw to
    // windows, which a display without surfaces does not offer.
    const EGLint config_attributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, renderable, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // EGL reports success even when no config matches, so the count is tested as well.
    if (!eglChooseConfig(display, config_attributes, &config, 1, &count) || count == 0) return nullptr;
    const EGLint context_attributes[] = {EGL_CONTEXT_CLIENT_VERSION, major, EGL_NONE};
    auto context = std::make_unique<ESContext>();
    context->display_ = display;
    context->major_ = major;
    context->context_ = eglCreateContext(display, config, share, context_attributes);
    if (context->context_ == EGL_NO_CONTEXT) return nullptr;
    return context;
  }

  ~ESContext() override {
    // As with GLX, a current context would only be marked for deletion.
    if (eglGetCurrentContext() == context_) eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
  }

  bool MakeCurrent(bool current) override {
    // The bound API belongs to the thread, and this may be another thread than the one that ran
    // Make. It also decides which context a release applies to.
    eglBindAPI(EGL_OPENGL_ES_API);
    if (!current) return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (glXGetCurrentContext()) glXMakeContextCurrent(glXGetCurrentDisplay(), 0, 0, nullptr);
    // Without a surface there is no default framebuffer, so a test that draws needs a framebuffer
    // object.
    return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
  }

  std::unique_ptr<TestContext> CreateShared() override { return Make(major_, context_); }

  ProcAddressGetter Getter() const override { return EGLGetter; }

 private:
  EGLDisplay display_ = EGL_NO_DISPLAY;
  EGLContext context_ = EGL_NO_CONTEXT;
  int major_ = 2;
};

}  // namespace

// A null share starts a new group of objects; contexts that share come from CreateShared.
std::unique_ptr<TestContext> MakeDesktopContext(bool core) { return GLXContext::Make(core, nullptr); }

std::unique_ptr<TestContext> MakeESContext(int major) { return ESContext::Make(major, EGL_NO_CONTEXT); }

}  // namespace halvo::gl::testing
