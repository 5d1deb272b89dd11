/*
 * Creates and drives OpenGL contexts through WGL, the Windows binding. Init first makes a hidden
 * window with a throwaway context to look up the WGL extension functions, then sets the real
 * window's pixel format, creates the context and writes what was obtained back into the
 * configuration. The function table filled there is shared by all WGLContext objects, including
 * those from CreateShared, which skip Init. MakeCurrent remembers the device context it bound, and
 * Swap presents to that one. Device contexts are borrowed from the caller and are not released by
 * WGLContext.
 */
#include "hvgl/wgl_context.h"

#include <cstring>
#include <utility>
#include <vector>

#include "context/bindings.h"
#include "context/debug_output.h"
#include "hvgl/entry_points.h"
#include "hvlogbase/log.h"
#include "platform/errors.h"

namespace halvo::gl {
namespace {

constexpr char kTemporaryClass[] = "GLWindowTmp";

// The extension functions, looked up anew by every Init while its temporary context is current.
using CreateContextAttribsARB = HGLRC (*)(HDC dc, HGLRC share, const int* attributes);
using ChoosePixelFormatARB = BOOL (*)(HDC dc, const int* integers, const float* floats, UINT capacity, int* formats,
                                      UINT* count);
using SwapIntervalEXT = BOOL (*)(int interval);
using GetSwapIntervalEXT = int (*)();
using GetPixelFormatAttribivARB = BOOL (*)(HDC dc, int format, int layer, UINT count, const int* names, int* values);
using GetPixelFormatAttribfvARB = BOOL (*)(HDC dc, int format, int layer, UINT count, const int* names, float* values);
using GetExtensionsStringARB = const char* (*)(HDC dc);

struct Extensions {
  CreateContextAttribsARB create_context_attribs;
  GetSwapIntervalEXT get_swap_interval;
  SwapIntervalEXT swap_interval;
  ChoosePixelFormatARB choose_pixel_format;
  GetPixelFormatAttribivARB get_pixel_format_attribiv;
  GetPixelFormatAttribfvARB get_pixel_format_attribfv;
  GetExtensionsStringARB get_extensions_string;
};
// Entries are null before the first Init and wherever the driver lacks a function, so optional
// ones are tested before each use.
constinit Extensions wgl{};

template <class Function>
void LookUp(Function& function, const char* name) {
  // wglGetProcAddress gives null for an unknown name and needs a current context on the calling
  // thread.
  function = reinterpret_cast<Function>(wglGetProcAddress(name));
}

void* LookUpEntryPoint(const char* name) { return reinterpret_cast<void*>(wglGetProcAddress(name)); }

/// ChoosePixelFormat, giving up stencil and then depth bits while none fits.
int ChooseWithFallback(HDC dc, PIXELFORMATDESCRIPTOR& descriptor) {
  if (const int format = ChoosePixelFormat(dc, &descriptor)) return format;
  if (descriptor.cStencilBits > 0) {
    log::CLogWarning(LogChannel, "Cannot create a GL device with stencil buffer, disabling stencil shadows.");
    // The reduced values stay in the caller's descriptor, because the same descriptor is later
    // passed to SetPixelFormat.
    descriptor.cStencilBits = 0;
    if (const int format = ChoosePixelFormat(dc, &descriptor)) return format;
  }
  // Depths not below the present one are skipped. A request for depth 32 and stencil 8 tries 32/8,
  // 32/0, 24/0 and 16/0; one for depth 24 goes from 24/0 straight to 16/0.
  for (const BYTE depth : {24, 16}) {
    if (descriptor.cDepthBits <= depth) continue;
    log::LogWarning(LogChannel, "Cannot create a GL device context with depth buffer bits %u.Will try %u bit",
                    descriptor.cDepthBits, depth);
    descriptor.cDepthBits = depth;
    if (const int format = ChoosePixelFormat(dc, &descriptor)) return format;
  }
  log::CLogWarning(LogChannel, "Cannot create a GL device context.No suitable format for temporary window.");
  return 0;
}

/// A hidden 1 x 1 window of the application's instance, for the temporary context.
class TemporaryWindow {
 public:
  // Each step depends on the one before, and a failure leaves the later members null. Callers
  // therefore need to test dc() alone.
  explicit TemporaryWindow(HDC application_dc) {
    const HWND application = WindowFromDC(application_dc);
    if (!application) {
      log::CLogError(LogChannel, "Can't find old window");
      return;
    }
    instance_ = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(application, GWLP_HINSTANCE));
    WNDCLASSEXA window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = DefWindowProcA;
    window_class.hInstance = instance_;
    window_class.lpszClassName = kTemporaryClass;
    // Fails if the class name is still registered for this instance, which is why the destructor
    // has to unregister it before another Init.
    if (!RegisterClassExA(&window_class)) {
      log::CLogError(LogChannel, "Register GLWindowTmp Class Failed!");
      return;
    }
    registered_ = true;
    window_ = CreateWindowExA(0, kTemporaryClass, "GL Tmp Window", 0, 0, 0, 1, 1, nullptr, nullptr, instance_, nullptr);
    if (window_) dc_ = GetDC(window_);
  }
  // Undoes the steps in reverse: Windows does not unregister a class while one of its windows
  // exists.
  ~TemporaryWindow() {
    if (dc_) ReleaseDC(window_, dc_);
    if (window_) DestroyWindow(window_);
    if (registered_) UnregisterClassA(kTemporaryClass, instance_);
  }
  TemporaryWindow(const TemporaryWindow&) = delete;
  TemporaryWindow& operator=(const TemporaryWindow&) = delete;

  /// Null when the window could not be made.
  HDC dc() const { return dc_; }

 private:
  HINSTANCE instance_ = nullptr;
  bool registered_ = false;
  HWND window_ = nullptr;
  HDC dc_ = nullptr;
};

/// A context on the temporary window, current for its whole life: WGL gives its extension functions only while a
/// context is current.
class TemporaryContext {
 public:
  // The device context must already have a pixel format, or wglCreateContext fails.
  explicit TemporaryContext(HDC dc) : context_(wglCreateContext(dc)) {
    if (!context_) {
      log::CLogError(LogChannel, "Failed to create primary WGLContext.");
      return;
    }
    ReleaseCurrentEGLContext();
    current_ = wglMakeCurrent(dc, context_) != 0;
    if (!current_) log::LogError(LogChannel, "Failed to make WGLcontext current %d.", GetLastError());
  }
  // Unbinds before deleting. The thread is left with no current context; one that was current
  // before is not restored.
  ~TemporaryContext() {
    if (current_) wglMakeCurrent(nullptr, nullptr);
    if (context_) wglDeleteContext(context_);
  }
  TemporaryContext(const TemporaryContext&) = delete;
  TemporaryContext& operator=(const TemporaryContext&) = delete;

  bool IsCurrent() const { return current_; }

 private:
  HGLRC context_;
  bool current_ = false;
};

}  // namespace

WGLContext::~WGLContext() {
  // The device contexts are just forgotten here, as they belong to whoever passed them in.
  if (context_) wglDeleteContext(context_);
  dc_ = current_dc_ = nullptr;
}

// Lowers config->samples by one until a format fits, so the caller sees the count really used. A
// request for 4 tries 4, 3, 2 and 1, and fails only after 1 has been refused.
bool WGLContext::ChooseFormatWithSamples(GLContextConfig* config) {
  int format = 0;
  UINT count = 0;
  for (;;) {
    // Name and value pairs, ended by a 0. The low byte of config->color holds the colour depth:
    // 0x120 asks for 0x20, that is 32 bits.
    const int attributes[] = {WGL_DRAW_TO_WINDOW_ARB,
                              1,
                              WGL_SUPPORT_OPENGL_ARB,
                              1,
                              WGL_ACCELERATION_ARB,
                              WGL_FULL_ACCELERATION_ARB,
                              WGL_PIXEL_TYPE_ARB,
                              WGL_TYPE_RGBA_ARB,
                              WGL_COLOR_BITS_ARB,
                              static_cast<std::uint8_t>(config->color),
                              WGL_DEPTH_BITS_ARB,
                              config->depth_bits,
                              WGL_STENCIL_BITS_ARB,
                              config->stencil_bits,
                              WGL_DOUBLE_BUFFER_ARB,
                              1,
                              WGL_SAMPLE_BUFFERS_ARB,
                              1,
                              WGL_SAMPLES_ARB,
                              config->samples,
                              0};
    // The call can succeed and still report no match, so count has to be checked as well.
    const bool found = wgl.choose_pixel_format(dc_, attributes, nullptr, 1, &format, &count) && count > 0;
    if (found) break;
    if (config->samples < 2) {
      log::CLogError(LogChannel, "Failed to choose WGLContext PixelFormat with samples!");
      return false;
    }
    --config->samples;
  }
  // SetPixelFormat wants a descriptor beside the index, so it is read back from the chosen format.
  // Both are kept, replacing the pair found on the temporary window, so that AttachDC can give
  // other windows the same format.
  PIXELFORMATDESCRIPTOR descriptor{};
  DescribePixelFormat(dc_, format, sizeof descriptor, &descriptor);
  if (!SetPixelFormat(dc_, format, &descriptor)) {
    log::LogError(LogChannel, "Failed to set WGLContext PixelFormat with %d sample(s)!", config->samples);
    return false;
  }
  pixel_format_ = format;
  descriptor_ = descriptor;
  return true;
}

// Each step logs why it failed.
bool WGLContext::Init(HDC dc, GLContextConfig* config) {
  if (created_) {
    log::CLogError(LogChannel, "WGLContext has already been initialized.");
    return false;
  }
  dc_ = dc;
  bool profiles = false;
  if (!LoadExtensions(*config, profiles) || !SetWindowPixelFormat(config)) return false;
  CreateContext(*config, profiles);
  // Stored only; MakeCurrent applies it, since wglSwapIntervalEXT acts on the current context.
  // Without that function the interval is 0.
  swap_interval_ = wgl.swap_interval ? config->swap_interval : 0;
  created_ = context_ != nullptr;
  if (!created_) return false;
  valid_ = true;
  ReportObtained(*config, profiles);
  return true;
}

/// Chooses the basic pixel format on a temporary window and looks the extension functions up with a temporary
/// context current there; `profiles` tells whether contexts of a profile can be asked for.
bool WGLContext::LoadExtensions(const GLContextConfig& config, bool& profiles) {
  // A separate window is used because Windows lets a window's pixel format be set only once, and
  // the real window may still need a multisampled format that can be chosen only with the
  // extension functions.
  const TemporaryWindow window(dc_);
  if (!window.dc()) {
    log::CLogError(LogChannel, "Create Tmp Window Failed");
    return false;
  }
  descriptor_ = {};
  descriptor_.nSize = sizeof descriptor_;
  descriptor_.nVersion = 1;
  descriptor_.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  descriptor_.iPixelType = PFD_TYPE_RGBA;
  descriptor_.cColorBits = static_cast<BYTE>(config.color);
  descriptor_.cAlphaBits = config.alpha_bits;
  descriptor_.cDepthBits = config.depth_bits;
  descriptor_.cStencilBits = config.stencil_bits;
  pixel_format_ = ChooseWithFallback(window.dc(), descriptor_);
  if (!pixel_format_) {
    log::CLogError(LogChannel, "Failed to choose WGLContext format!");
    return false;
  }
  // Has to precede the temporary context, which takes its format from this device context.
  if (!SetPixelFormat(window.dc(), pixel_format_, &descriptor_)) {
    log::CLogError(LogChannel, "Failed to set WGLContext PixelFormat!");
    return false;
  }
  // Declared after window, so it is destroyed first and the context is gone before its window.
  const TemporaryContext temporary(window.dc());
  if (!temporary.IsCurrent()) return false;
  LookUp(wgl.create_context_attribs, "wglCreateContextAttribsARB");
  LookUp(wgl.get_swap_interval, "wglGetSwapIntervalEXT");
  LookUp(wgl.swap_interval, "wglSwapIntervalEXT");
  LookUp(wgl.choose_pixel_format, "wglChoosePixelFormatARB");
  LookUp(wgl.get_pixel_format_attribiv, "wglGetPixelFormatAttribivARB");
  LookUp(wgl.get_pixel_format_attribfv, "wglGetPixelFormatAttribfvARB");
  LookUp(wgl.get_extensions_string, "wglGetExtensionsStringARB");
  // If the driver offers no extension string, profiles keeps the false that Init gave it and no
  // profile is asked for.
  if (wgl.get_extensions_string) {
    const char* const extensions = wgl.get_extensions_string(dc_);
    log::CLog(LogChannel, 0, extensions);
    profiles = std::strstr(extensions, "WGL_ARB_create_context_profile") != nullptr;
  }
  return true;
}

bool WGLContext::SetWindowPixelFormat(GLContextConfig* config) {
  // Without multisampling, the format found on the temporary window is applied to the real one. A
  // request for 4 samples on a driver lacking wglChoosePixelFormatARB thus ends with
  // config->samples at 1.
  if (config->samples > 1 && wgl.choose_pixel_format) return ChooseFormatWithSamples(config);
  if (!SetPixelFormat(dc_, pixel_format_, &descriptor_)) {
    log::CLogError(LogChannel, "Failed to set WGLContext PixelFormat!");
    return false;
  }
  config->samples = 1;
  return true;
}

/// A debug context where asked for, else one of the profile, else a plain one; `profiles` ends false for a plain one.
void WGLContext::CreateContext(const GLContextConfig& config, bool& profiles) {
  const int profile_bit =
      config.profile == GLProfile::Core ? WGL_CONTEXT_CORE_PROFILE_BIT_ARB : WGL_CONTEXT_COMPATIBILITY_PROFILE_BIT_ARB;
  debug_context_ = false;
  if (config.debug && wgl.create_context_attribs) {
    std::vector<int> attributes = {WGL_CONTEXT_FLAGS_ARB, WGL_CONTEXT_DEBUG_BIT_ARB};
    // The mask is added only if the driver knows profiles; the closing 0 must stay the last
    // element.
    if (profiles) attributes.insert(attributes.end(), {WGL_CONTEXT_PROFILE_MASK_ARB, profile_bit});
    attributes.push_back(0);
    context_ = wgl.create_context_attribs(dc_, nullptr, attributes.data());
    debug_context_ = true;
  }
  // Each later attempt runs only while context_ is still null, so the first success is kept.
  if (!context_ && profiles && wgl.create_context_attribs) {
    const int attributes[] = {WGL_CONTEXT_PROFILE_MASK_ARB, profile_bit, 0};
    context_ = wgl.create_context_attribs(dc_, nullptr, attributes);
  }
  if (!context_) {
    context_ = wglCreateContext(dc_);
    // Makes ReportObtained record the compatibility profile, even where Core was requested.
    profiles = false;
  }
}

void WGLContext::ReportObtained(GLContextConfig& config, bool profiles) const {
  PIXELFORMATDESCRIPTOR obtained{};
  DescribePixelFormat(dc_, pixel_format_, sizeof obtained, &obtained);
  // Replaces the low byte and keeps the higher bits: 0x118 with 32 obtained colour bits becomes
  // 0x120.
  config.color = (config.color & ~0xFF) | obtained.cColorBits;
  config.depth_bits = obtained.cDepthBits;
  config.stencil_bits = obtained.cStencilBits;
  config.debug = debug_context_;
  CurrentSystem = GLSystem::WGL;
  CurrentSystemVersion = 100;
  // Core is recorded only if it was both requested and obtainable through the profile extension.
  CurrentProfile = profiles && config.profile == GLProfile::Core ? GLProfile::Core : GLProfile::Compat;
}

bool WGLContext::Swap() {
  // Falls back to the window's own device context if MakeCurrent has not yet chosen one.
  if (!current_dc_) current_dc_ = dc_;
  return valid_ && wglSwapLayerBuffers(current_dc_, WGL_SWAP_MAIN_PLANE) != 0;
}

// The result shares objects such as textures and buffers with this context and uses the same
// device context. valid_ is not set on it, so its Swap returns false, its AttachDC returns null
// and its MakeCurrent leaves the swap interval alone.
std::shared_ptr<GLContext> WGLContext::CreateShared() {
  auto shared = std::make_shared<WGLContext>();
  shared->dc_ = dc_;
  shared->pixel_format_ = pixel_format_;
  shared->debug_context_ = debug_context_;
  shared->context_ = wglCreateContext(dc_);
  if (!shared->context_) return nullptr;
  // Done directly after creation, because the receiving context, the second argument, must not
  // have objects of its own yet.
  if (!wglShareLists(context_, shared->context_)) {
    log::CLogError(LogChannel, "Failed to share wglcontext");
    // The handle is set to null as it is deleted; otherwise the destructor of shared would delete
    // it a second time.
    wglDeleteContext(std::exchange(shared->context_, nullptr));
    return nullptr;
  }
  shared->created_ = true;
  return shared;
}

// With current false, dc is ignored and the calling thread's binding is released, whichever WGL
// context it belongs to. A dc for another window needs this context's pixel format, which AttachDC
// sets.
bool WGLContext::MakeCurrent(bool current, void* dc) {
  if (!current) return wglMakeCurrent(nullptr, nullptr) != 0;
  current_dc_ = dc ? static_cast<HDC>(dc) : dc_;
  // An EGL context current on this thread is let go first, so that the two systems are not bound
  // together.
  ReleaseCurrentEGLContext();
  const BOOL made = wglMakeCurrent(current_dc_, context_);
  if (made) {
    // Both steps act on the current context and so have to wait until the binding has succeeded.
    // They are repeated at each binding, which also picks up an interval stored by SetVSync in the
    // meantime.
    EnableDebugOutput();
    if (valid_ && wgl.swap_interval) wgl.swap_interval(swap_interval_);
  }
  return made != 0;
}

ProcAddressGetter WGLContext::GetProcAddressFunc() { return LookUpEntryPoint; }

// Refuses every window, which makes SetWindow on the manager fail while a WGL context is the main
// one.
bool WGLContext::ResetWindow(void*) {
  log::CLogError(LogChannel, "WGLContext cannot reset window without reset context!");
  return false;
}

bool WGLContext::SetBackBufferSize(unsigned, unsigned) {
  log::CLogError(LogChannel, "WGLContext do not support set backbuffer size!");
  return false;
}

// Both pointers are written without a test, so neither may be null.
void WGLContext::GetBackBufferSize(unsigned* width, unsigned* height) {
  *width = *height = 0;
  log::CLogError(LogChannel, "WGLContext do not support get backbuffer size!");
}

void WGLContext::EnableDebugOutput() {
  // Before the entry points are loaded this does nothing, which is why the manager calls it once
  // more through OnInterfaceReady.
  if (!debug_context_ || CurrentInterface == GLInterface::None || !DebugMessageCallback) return;
  // Synchronous output delivers a message on the calling thread, inside the GL call that caused
  // it, so a stack trace leads to that call.
  Enable(glenum::GL_DEBUG_OUTPUT_SYNCHRONOUS);
  DebugMessageCallback(LogSevereDebugMessage, nullptr);
}

// Gives the other window the same pixel format as the main one, without which wglMakeCurrent would
// reject the pair. Returns dc itself on success and null on failure; the caller keeps ownership.
void* WGLContext::AttachDC(void* dc) {
  if (!valid_) return nullptr;
  if (!SetPixelFormat(static_cast<HDC>(dc), pixel_format_, &descriptor_)) {
    log::CLogError(LogChannel, "Failed to set WGLContext PixelFormat!");
    return nullptr;
  }
  return dc;
}

bool WGLContext::SetVSync(bool on) {
  // Stored before the test, so later MakeCurrent calls use the new interval too. The direct call
  // below affects the context current on the calling thread.
  swap_interval_ = on ? 1 : 0;
  if (!wgl.swap_interval) return false;
  wgl.swap_interval(swap_interval_);
  return true;
}

// Does nothing on a thread without a current WGL context.
void ReleaseCurrentWGLContext() {
  if (wglGetCurrentContext()) wglMakeCurrent(nullptr, nullptr);
}

}  // namespace halvo::gl
