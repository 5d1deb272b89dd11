/*
 * Opens an OpenGL ES context through EGL for a native window, and can derive from it a second
 * context that shares its objects and has a tiny pbuffer instead of a window. Init runs the steps
 * in a fixed order: open the display, relax the requested attributes until a config fits, write
 * the config's real values back to the caller, create the context, then the window surface.
 * context_created_ tells the two kinds apart: Init's path sets it and CreateShared leaves it
 * alone, and swapping, changing windows and ending the display depend on it. MakeCurrent comes
 * afterwards and applies the stored swap interval.
 */
#include "hvgl/egl_context.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

// Without Xlib, whose macros would meet our names: EGL's native types are then plain numbers and pointers.
#define EGL_NO_X11
#include <EGL/egl.h>

#include "context/bindings.h"
#include "context/debug_output.h"
#include "hvgl/entry_points.h"
#include "hvlogbase/log.h"
#include "platform/window.h"

namespace halvo::gl {
namespace {

// These names belong to EGL extensions and are not in egl.h. Including eglext.h, which defines
// macros of the same names, would break the definitions here.
constexpr EGLint EGL_DEPTH_ENCODING_NV = 0x30E2;
constexpr EGLint EGL_DEPTH_ENCODING_NONE_NV = 0;
constexpr EGLint EGL_DEPTH_ENCODING_NONLINEAR_NV = 0x30E3;
constexpr EGLint EGL_CONTEXT_FLAGS_KHR = 0x30FC;
constexpr EGLint EGL_CONTEXT_OPENGL_DEBUG_BIT_KHR = 1;
constexpr EGLint EGL_OPENGL_ES3_BIT_KHR = 0x40;

// The config must be able to carry the client version that ContextAttributes asks for, so the
// thresholds in the two functions have to agree: 310 gives the ES 3 bit here and client version 3
// there.
EGLint RenderableType(std::uint32_t version) {
  if (version >= 300) return EGL_OPENGL_ES3_BIT_KHR;
  if (version >= 200) return EGL_OPENGL_ES2_BIT;
  return EGL_OPENGL_ES_BIT;
}

/// The client version to ask for; none below 2.0, which gives OpenGL ES 1.
std::vector<EGLint> ContextAttributes(std::uint32_t version, bool debug) {
  if (version < 200) return {};
  std::vector<EGLint> attributes = {EGL_CONTEXT_CLIENT_VERSION, version >= 300 ? 3 : 2};
  if (debug) attributes.insert(attributes.end(), {EGL_CONTEXT_FLAGS_KHR, EGL_CONTEXT_OPENGL_DEBUG_BIT_KHR});
  attributes.push_back(EGL_NONE);
  return attributes;
}

// An empty list has no EGL_NONE to stop at, so EGL gets null instead, which means its defaults.
const EGLint* OrNull(const std::vector<EGLint>& list) { return list.empty() ? nullptr : list.data(); }

// Finds a part of a name too, so "depth_nonlinear" matches whatever prefix the extension carries.
// A null text, which eglQueryString gives on failure, contains nothing.
bool Contains(const char* text, const char* part) { return text && std::strstr(text, part); }

/// (name, value) pairs ended by EGL_NONE.
class AttributeList {
 public:
  // Inserts before the last element, which keeps EGL_NONE at the end. After Terminate the new pair
  // would land behind the first EGL_NONE, where EGL has stopped reading, so add all names first.
  void Add(EGLint name, EGLint value) { pairs_.insert(pairs_.end() - 1, {name, value}); }
  /// -1 for a name that is not there.
  EGLint Get(EGLint name) const {
    for (std::size_t i = 0; i + 1 < pairs_.size(); i += 2) {
      if (pairs_[i] == name) return pairs_[i + 1];
    }
    return -1;
  }
  /// Adds nothing: only a name that is there changes.
  void Set(EGLint name, EGLint value) {
    for (std::size_t i = 0; i + 1 < pairs_.size(); i += 2) {
      if (pairs_[i] == name) {
        pairs_[i + 1] = value;
        return;
      }
    }
  }
  void Terminate() { pairs_.insert(pairs_.end(), {EGL_NONE, EGL_NONE}); }
  const EGLint* Data() const { return pairs_.data(); }

 private:
  std::vector<EGLint> pairs_ = {EGL_NONE};
};

// First lists the names with neutral values, then overwrites those the caller asked about. Set
// ignores a missing name, so a new attribute has to be added in the first half as well.
AttributeList ConfigAttributes(const GLContextConfig& config, std::uint32_t version, bool nonlinear_depth) {
  AttributeList list;
  for (const EGLint name : {EGL_SURFACE_TYPE, EGL_RED_SIZE, EGL_GREEN_SIZE, EGL_BLUE_SIZE, EGL_ALPHA_SIZE,
                            EGL_DEPTH_SIZE, EGL_STENCIL_SIZE, EGL_SAMPLE_BUFFERS, EGL_SAMPLES, EGL_RENDERABLE_TYPE}) {
    list.Add(name, EGL_DONT_CARE);
  }
  if (nonlinear_depth) list.Add(EGL_DEPTH_ENCODING_NV, EGL_NONE);
  list.Add(EGL_CONFIG_CAVEAT, EGL_NONE);
  list.Terminate();

  list.Set(EGL_SURFACE_TYPE, EGL_WINDOW_BIT);
  list.Set(EGL_RENDERABLE_TYPE, RenderableType(version));
  const std::pair<EGLint, std::int32_t> sizes[] = {{EGL_RED_SIZE, config.color},
                                                   {EGL_GREEN_SIZE, config.green_size},
                                                   {EGL_BLUE_SIZE, config.blue_size},
                                                   {EGL_ALPHA_SIZE, config.alpha_size}};
  for (const auto& [name, size] : sizes) {
    // -1 means no wish and leaves EGL_DONT_CARE in place; 0 is passed on as a real request.
    if (size != -1) list.Set(name, size);
  }
  if (config.depth_bits) list.Set(EGL_DEPTH_SIZE, config.depth_bits);
  if (config.stencil_bits) list.Set(EGL_STENCIL_SIZE, config.stencil_bits);
  list.Set(EGL_SAMPLE_BUFFERS, config.sample_buffers == -1 ? 0 : config.sample_buffers);
  // One sample per pixel is no multisampling, so 1 becomes 0 just as 0 does, while 4 stays 4.
  list.Set(EGL_SAMPLES, config.samples < 2 ? 0 : config.samples);
  // Takes effect only where the display has the nonlinear depth extension; otherwise the name is
  // not in the list and Set changes nothing.
  if (config.depth_encoding != -1) {
    list.Set(EGL_DEPTH_ENCODING_NV, config.depth_encoding == 0 ? 0 : EGL_DEPTH_ENCODING_NONLINEAR_NV);
  }
  return list;
}

bool HasConfig(EGLDisplay display, const AttributeList& list) {
  EGLint count = 0;
  // With no array to fill, eglChooseConfig reports just the number of matches. A failed call
  // counts as no match, so Relax goes on to its next step.
  return eglChooseConfig(display, list.Data(), nullptr, 0, &count) && count > 0;
}

/// Lowers one request after another until the display has a config for the list.
bool Relax(EGLDisplay display, AttributeList& list) {
  static constexpr std::pair<EGLint, EGLint> kSteps[] = {
      {EGL_DEPTH_ENCODING_NV, EGL_DONT_CARE},
      {EGL_SAMPLE_BUFFERS, 0},
      {EGL_SAMPLES, 0},
      {EGL_ALPHA_SIZE, 8},
      {EGL_ALPHA_SIZE, 0},
      {EGL_ALPHA_SIZE, EGL_DONT_CARE},
      {EGL_DEPTH_SIZE, 32},
      {EGL_STENCIL_SIZE, 8},
      {EGL_DEPTH_SIZE, 24},
      {EGL_DEPTH_SIZE, 16},
      {EGL_STENCIL_SIZE, EGL_DONT_CARE},
  };
  if (HasConfig(display, list)) return true;
  // Steps add up: a lowered value stays lowered for the later ones. A step that would not lower
  // the value is skipped without asking EGL. With a depth of 24 the steps to 32 and 24 are passed
  // over and the one to 16 applies. EGL_DONT_CARE is -1, below any size, so it can end the row for
  // an attribute, and a missing name, also -1, is never touched.
  for (const auto& [name, lower] : kSteps) {
    if (list.Get(name) <= lower) continue;
    list.Set(name, lower);
    if (HasConfig(display, list)) return true;
  }
  return false;
}

using AttributeNames = std::vector<std::pair<EGLint, const char*>>;

/// Filled once, by the first dump.
AttributeNames& AttributeNameTable() {
  static AttributeNames names;
  return names;
}

void FillAttributeNames(EGLint major, EGLint minor, const char* extensions) {
// The macro pairs each attribute's value with its own spelling, so that the dump can print both.
#define NAME(attribute) {attribute, #attribute}
  AttributeNames& names = AttributeNameTable();
  names = {NAME(EGL_BUFFER_SIZE),
           NAME(EGL_RED_SIZE),
           NAME(EGL_GREEN_SIZE),
           NAME(EGL_BLUE_SIZE),
           NAME(EGL_ALPHA_SIZE),
           NAME(EGL_CONFIG_CAVEAT),
           NAME(EGL_CONFIG_ID),
           NAME(EGL_DEPTH_SIZE),
           NAME(EGL_LEVEL),
           NAME(EGL_MAX_PBUFFER_WIDTH),
           NAME(EGL_MAX_PBUFFER_HEIGHT),
           NAME(EGL_MAX_PBUFFER_PIXELS),
           NAME(EGL_NATIVE_RENDERABLE),
           NAME(EGL_NATIVE_VISUAL_ID),
           NAME(EGL_NATIVE_VISUAL_TYPE),
           NAME(EGL_SAMPLE_BUFFERS),
           NAME(EGL_SAMPLES),
           NAME(EGL_STENCIL_SIZE),
           NAME(EGL_SURFACE_TYPE),
           NAME(EGL_TRANSPARENT_TYPE),
           NAME(EGL_TRANSPARENT_RED_VALUE),
           NAME(EGL_TRANSPARENT_GREEN_VALUE),
           NAME(EGL_TRANSPARENT_BLUE_VALUE)};
  if (major >= 1 && minor >= 1) {
    names.insert(names.end(), {NAME(EGL_BIND_TO_TEXTURE_RGB), NAME(EGL_BIND_TO_TEXTURE_RGBA),
                               NAME(EGL_MAX_SWAP_INTERVAL), NAME(EGL_MIN_SWAP_INTERVAL)});
  }
  if (major >= 1 && minor >= 2) {
    names.insert(names.end(), {NAME(EGL_LUMINANCE_SIZE), NAME(EGL_ALPHA_MASK_SIZE), NAME(EGL_COLOR_BUFFER_TYPE),
                               NAME(EGL_RENDERABLE_TYPE)});
  }
  if (major >= 1 && minor >= 3) names.push_back(NAME(EGL_CONFORMANT));
  if (Contains(extensions, "depth_nonlinear")) names.push_back(NAME(EGL_DEPTH_ENCODING_NV));
#undef NAME
}

void DumpConfigs(EGLDisplay display) {
  EGLint count = 0;
  if (!eglGetConfigs(display, nullptr, 0, &count) || count == 0) {
    log::LogError(LogChannel, "eglGetConfigs error: 0x%04x", eglGetError());
    return;
  }
  std::vector<EGLConfig> configs(static_cast<std::size_t>(count));
  // The second call sets count to the number of configs written, which then bounds the loop.
  eglGetConfigs(display, configs.data(), count, &count);
  for (EGLint i = 0; i < count; ++i) {
    log::Log(LogChannel, 0, "EGL Config %d: ", i);
    for (const auto& [attribute, name] : AttributeNameTable()) {
      EGLint value = 0;
      // An attribute that the display rejects is left out of the dump instead of being shown as 0.
      if (eglGetConfigAttrib(display, configs[static_cast<std::size_t>(i)], attribute, &value)) {
        log::Log(LogChannel, 0, "\t%s(0x%04x): 0x%04x", name, attribute, value);
      }
    }
  }
}

void* LookUpEntryPoint(const char* name) { return reinterpret_cast<void*>(eglGetProcAddress(name)); }

}  // namespace

HVEGLContext::~HVEGLContext() {
  // The display is null if none was opened or if eglInitialize failed, and then there is nothing
  // to destroy.
  if (!display_) return;
  if (context_) eglDestroyContext(display_, context_);
  if (surface_) eglDestroySurface(display_, surface_);
  // Ending the display takes down whatever was created on it, contexts from CreateShared included,
  // so those have to be gone before their source.
  if (context_created_) eglTerminate(display_);  // A shared context leaves the display to its source.
}

// Each step logs why it failed.
bool HVEGLContext::Init(void* dc, GLContextConfig* config) {
  if (initialised_) {
    log::CLogError(LogChannel, "EGLContext has already init.");
    return false;
  }
  const char* extensions = nullptr;
  // The steps build on each other: this one supplies display_ and the extension string,
  // ChooseConfig supplies config_, and CreateContext sets context_created_, without which
  // ResetWindow refuses. The caller's config is rewritten on the way with what was really
  // obtained.
  if (!OpenDisplay(dc, config->dump_configs, extensions)) return false;
  const bool nonlinear_depth = Contains(extensions, "depth_nonlinear");
  if (!ChooseConfig(*config, nonlinear_depth)) return false;
  ReportConfig(*config, nonlinear_depth);
  if (!CreateContext(*config, Contains(extensions, "EGL_KHR_create_context"))) return false;
  swap_interval_ = config->swap_interval;
  if (!ResetWindow(config->window)) {
    log::CLogError(LogChannel, "Failed to set native window");
    return false;
  }
  initialised_ = true;
  return true;
}

bool HVEGLContext::OpenDisplay(void* dc, bool dump_configs, const char*& extensions) {
  display_ = eglGetDisplay(reinterpret_cast<EGLNativeDisplayType>(platform::NativeDisplay(static_cast<HDC>(dc))));
  if (display_ == EGL_NO_DISPLAY) {
    log::LogError(LogChannel, "EGLContext: eglGetDisplay 0x%x failed.",
                  static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(dc)));
    return false;
  }
  // The bound API belongs to the calling thread and decides which kind of context eglCreateContext
  // makes. If the thread had desktop OpenGL bound, the context would otherwise be of that kind.
  if (!eglBindAPI(EGL_OPENGL_ES_API)) {
    log::CLogError(LogChannel, "eglBindAPI(EGL_OPENGL_ES_API) failed!");
    return false;
  }
  EGLint major = 0, minor = 0;
  if (!eglInitialize(display_, &major, &minor)) {
    CurrentSystem = GLSystem::None;
    CurrentSystemVersion = 0;
    // Clearing the handle keeps the destructor from making calls on a display that was not
    // initialised.
    display_ = nullptr;
    log::CLogError(LogChannel, "Failed to initialize EGLDisplay!");
    return false;
  }
  CurrentSystem = GLSystem::EGL;
  // EGL 1.5 becomes 1 * 100 + 5 * 10 = 150, the scale that the GL versions use.
  CurrentSystemVersion = static_cast<std::uint32_t>(major * 100 + minor * 10);
  const char* const vendor = eglQueryString(display_, EGL_VENDOR);
  const char* const apis = eglQueryString(display_, EGL_CLIENT_APIS);
  extensions = eglQueryString(display_, EGL_EXTENSIONS);
  log::Log(LogChannel, 0, "Succeed to initialize egl, version %d.%d. Vendor: %s. Client APIs %s.", major, minor,
           vendor ? vendor : "", apis ? apis : "");
  log::CLog(LogChannel, 0, extensions ? extensions : "");
  if (dump_configs) {
    if (AttributeNameTable().empty()) FillAttributeNames(major, minor, extensions);
    DumpConfigs(display_);
  }
  return true;
}

bool HVEGLContext::ChooseConfig(const GLContextConfig& config, bool nonlinear_depth) {
  AttributeList list = ConfigAttributes(config, config.version, nonlinear_depth);
  if (!Relax(display_, list)) {
    log::CLogError(LogChannel, "Cannot find right config for eglcontext");
    return false;
  }
  // Relax has only counted matches. This call fetches one, the first in EGL's own sorting order,
  // using the list as Relax left it.
  EGLint count = 0;
  if (!eglChooseConfig(display_, list.Data(), &config_, 1, &count) || count == 0) {
    log::CLogError(LogChannel, "Cannot find 1 right config for eglcontext");
    return false;
  }
  return true;
}

// Overwrites the request with the chosen config's values, so the caller sees what it got: a depth
// of 32 that had to be relaxed may come back as 24. A query that fails reports 0.
void HVEGLContext::ReportConfig(GLContextConfig& config, bool nonlinear_depth) {
  const auto attribute = [&](EGLint name) {
    EGLint value = 0;
    eglGetConfigAttrib(display_, config_, name, &value);
    return value;
  };
  native_visual_id_ = attribute(EGL_NATIVE_VISUAL_ID);
  config.depth_bits = static_cast<std::uint8_t>(attribute(EGL_DEPTH_SIZE));
  config.stencil_bits = static_cast<std::uint8_t>(attribute(EGL_STENCIL_SIZE));
  config.color = attribute(EGL_RED_SIZE);
  config.green_size = attribute(EGL_GREEN_SIZE);
  config.blue_size = attribute(EGL_BLUE_SIZE);
  config.alpha_size = attribute(EGL_ALPHA_SIZE);
  config.sample_buffers = attribute(EGL_SAMPLE_BUFFERS);
  config.samples = static_cast<std::uint8_t>(attribute(EGL_SAMPLES));
  if (nonlinear_depth) {
    EGLint encoding = 0;
    if (!eglGetConfigAttrib(display_, config_, EGL_DEPTH_ENCODING_NV, &encoding)) {
      // Reading the error also resets it, so a failure of this optional query does not stay
      // behind.
      eglGetError();
      config.depth_encoding = -1;
    } else {
      // The reverse of the mapping in ConfigAttributes: 0 is no special encoding, 1 is nonlinear,
      // and -1 means unknown.
      config.depth_encoding = encoding == EGL_DEPTH_ENCODING_NONE_NV        ? 0
                              : encoding == EGL_DEPTH_ENCODING_NONLINEAR_NV ? 1
                                                                            : -1;
    }
  }
  log::Log(LogChannel, 0, "Choose Config ID %d", attribute(EGL_CONFIG_ID));
}

bool HVEGLContext::CreateContext(GLContextConfig& config, bool debug_contexts) {
  // Debugging needs both the caller's wish and the display's extension. The result goes back into
  // the config, and EnableDebugOutput later relies on debug_.
  debug_ = config.debug && debug_contexts;
  config.debug = debug_;
  version_ = config.version;
  const std::vector<EGLint> attributes = ContextAttributes(version_, debug_);
  context_ = eglCreateContext(display_, config_, EGL_NO_CONTEXT, OrNull(attributes));
  if (context_ == EGL_NO_CONTEXT) {
    log::LogError(LogChannel, "Failed to create primary egl context of version %d, error code 0x%04x", version_,
                  eglGetError());
    context_ = nullptr;
    return false;
  }
  context_created_ = true;
  return true;
}

// A shared context answers false without calling EGL, as its context_created_ is never set.
bool HVEGLContext::Swap() { return context_created_ && display_ && surface_ && eglSwapBuffers(display_, surface_); }

std::shared_ptr<GLContext> HVEGLContext::CreateShared() {
  // On each early return below, the destructor of this object releases what it already holds, and
  // leaves the display running because context_created_ is unset.
  auto shared = std::make_shared<HVEGLContext>();
  shared->display_ = display_;
  shared->version_ = version_;
  // The source's config was chosen for windows and need not support pbuffers, so the shared
  // context looks for one of its own.
  const EGLint wanted[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, RenderableType(version_), EGL_NONE};
  EGLint count = 0;
  if (!eglChooseConfig(display_, wanted, &shared->config_, 1, &count) || count == 0) return nullptr;

  // One pixel is enough: the surface exists so that the context can be made current without a
  // window.
  const EGLint size[] = {EGL_WIDTH,      1,       EGL_HEIGHT, 1, EGL_TEXTURE_TARGET, EGL_NO_TEXTURE, EGL_TEXTURE_FORMAT,
                         EGL_NO_TEXTURE, EGL_NONE};
  shared->surface_ = eglCreatePbufferSurface(display_, shared->config_, size);
  if (const EGLint error = eglGetError(); error != EGL_SUCCESS) {
    log::LogError(LogChannel, "Failed to create psurface for share context, error code 0x%04x!", error);
    return nullptr;
  }
  // The same client versions as the source's: a version from 2.0 to below 3.0 is OpenGL ES 2, not 1.
  const std::vector<EGLint> attributes = ContextAttributes(version_, false);
  // Passing context_ as the share context is what lets both contexts use the same textures,
  // buffers and other shareable objects.
  shared->context_ = eglCreateContext(display_, shared->config_, context_, OrNull(attributes));
  if (const EGLint error = eglGetError(); error != EGL_SUCCESS) {
    log::LogError(LogChannel, "Failed to create egl share context, error code 0x%04x!", error);
  }
  if (shared->context_ == EGL_NO_CONTEXT) return nullptr;
  // Marks the object as ready, so that Init refuses to run on it.
  shared->initialised_ = true;
  return shared;
}

bool HVEGLContext::MakeCurrent(bool current, void*) {
  // Releases whatever EGL context the thread has current, even if it is not this object's.
  if (!current) return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  // Keeps the rule of one current context per thread across both systems. It happens before the
  // attempt, so a failed eglMakeCurrent does not bring the WGL context back.
  ReleaseCurrentWGLContext();
  if (eglMakeCurrent(display_, surface_, surface_, context_)) {
    // The interval applies to the surface current on this thread, so it can be set only after the
    // binding succeeds. A shared context has nothing to present and skips it.
    if (context_created_) eglSwapInterval(display_, swap_interval_);
    return true;
  }
  if (const EGLint error = eglGetError(); error != EGL_SUCCESS) {
    log::LogError(LogChannel, "Failed to Make EGLContext Current, code 0x%04x", error);
  }
  return false;
}

ProcAddressGetter HVEGLContext::GetProcAddressFunc() { return LookUpEntryPoint; }

// Replaces the window surface; null just drops it. The new surface is not bound here, so
// MakeCurrent has to follow before drawing to it.
bool HVEGLContext::ResetWindow(void* window) {
  if (!context_created_) return false;
  // The same window keeps its surface, which is why ResetSurface has to pass through null to get a
  // new one.
  if (window == window_) return true;
  if (window_ && surface_) {
    if (eglDestroySurface(display_, surface_)) {
      log::Log(LogChannel, 0, "eglDestroySurface %llx OK!",
               static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(surface_)));
    } else {
      log::LogError(LogChannel, "eglDestroySurface FAILED! code 0x%04x", eglGetError());
    }
    // The handle is dropped even when destroying it failed, so it is not used or destroyed again.
    surface_ = nullptr;
  }
  window_ = window;
  if (!window) return true;
  surface_ = eglCreateWindowSurface(display_, config_, reinterpret_cast<EGLNativeWindowType>(window), nullptr);
  if (surface_ == EGL_NO_SURFACE) {
    log::LogError(LogChannel, "eglCreateWindowSurface Failed, code 0x%04x", eglGetError());
    surface_ = nullptr;
    // Forgetting the window lets a later call with the same one try again instead of returning
    // true at the top.
    window_ = nullptr;
    return false;
  }
  log::Log(LogChannel, 0, "eglCreateWindowSurface %llx OK",
           static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(surface_)));
  return true;
}

bool HVEGLContext::SetBackBufferSize(unsigned, unsigned) {
  log::CLogError(LogChannel, "EGLContext do not support set backbuffer size!");
  return false;
}

void HVEGLContext::GetBackBufferSize(unsigned* width, unsigned* height) {
  // Both sizes stay 0 without a created context, or when a query fails, for example because there
  // is no surface.
  EGLint w = 0, h = 0;
  if (context_created_) {
    eglQuerySurface(display_, surface_, EGL_WIDTH, &w);
    eglQuerySurface(display_, surface_, EGL_HEIGHT, &h);
  }
  *width = static_cast<unsigned>(w), *height = static_cast<unsigned>(h);
}

// Makes GL calls, so the context has to be current and its entry points loaded.
void HVEGLContext::EnableDebugOutput() {
  if (!debug_ || !DebugMessageCallback) return;
  // Synchronous output runs the callback inside the GL call that caused the message, so log lines
  // appear in call order and a breakpoint there shows the caller.
  Enable(glenum::GL_DEBUG_OUTPUT_SYNCHRONOUS);
  DebugMessageCallback(LogDebugMessage, nullptr);
}

void HVEGLContext::ResetSurface() {
  // Saved first because ResetWindow(nullptr) clears window_.
  void* const window = window_;
  ResetWindow(nullptr);
  ResetWindow(window);
}

// Takes the display from the thread's own binding, so it works without knowing which object made
// the context current.
void ReleaseCurrentEGLContext() {
  if (eglGetCurrentContext() != EGL_NO_CONTEXT) {
    eglMakeCurrent(eglGetCurrentDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  }
}

}  // namespace halvo::gl
