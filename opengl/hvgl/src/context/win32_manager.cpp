/*
 * Carries out the context manager's platform steps on Windows, with a WGL context for desktop GL
 * and an EGL one for GLES. Contexts live in a map under the same ids as the base class's table,
 * guarded by platform_mutex_. Methods copy a shared pointer out of the map and call the context
 * after letting go of that lock, so a context stays alive while in use. The manager also obtains
 * and releases the device contexts of the main window and of attached windows, which the contexts
 * merely borrow.
 */
#include "hvgl/context_win32.h"
#include "hvgl/egl_context.h"
#include "hvgl/wgl_context.h"
#include "hvlogbase/log.h"

namespace halvo::gl {

// Runs before the base destructor, which frees the state caches. Each device context goes back
// with the window it came from.
GLContextMgrWin32::~GLContextMgrWin32() {
  for (const auto& [window, dc] : attached_windows_) ReleaseDC(window, dc);
  attached_windows_.clear();
  if (main_dc_) ReleaseDC(main_window_, main_dc_);
  main_window_ = nullptr, main_dc_ = nullptr;
  lookup_ = nullptr;
  const std::lock_guard lock(platform_mutex_);
  platform_contexts_.clear();
}

// Returns an owning copy, so the context outlives a DestroyContext on another thread until the
// caller is done. An unknown id, 0 included, gives null.
std::shared_ptr<GLContext> GLContextMgrWin32::Find(unsigned id) {
  const std::lock_guard lock(platform_mutex_);
  const auto found = platform_contexts_.find(id);
  return found == platform_contexts_.end() ? nullptr : found->second;
}

std::shared_ptr<GLContext> GLContextMgrWin32::MainContextObject() { return Find(MainContext()); }

// Returns a device context that can be passed to MakeCurrent, or null if there is no main context,
// the window is the main one or already attached, or the context refuses it. The device context is
// held until DetachWindow.
void* GLContextMgrWin32::AttachWindow(void* native) {
  const auto window = static_cast<HWND>(native);
  const std::shared_ptr<GLContext> main = MainContextObject();
  if (!main || window == main_window_ || attached_windows_.contains(window)) return nullptr;
  const HDC dc = GetDC(window);
  void* const attached = main->AttachDC(dc);
  if (!attached) {
    ReleaseDC(window, dc);
    return nullptr;
  }
  attached_windows_[window] = dc;
  return attached;
}

void GLContextMgrWin32::DetachWindow(void* native, void* argument) {
  const auto found = attached_windows_.find(static_cast<HWND>(native));
  if (found == attached_windows_.end()) return;
  // The main context may already be gone; the device context is released all the same.
  if (const std::shared_ptr<GLContext> main = MainContextObject()) main->DetachDC(found->second, argument);
  // Copies the pair, since erase destroys the entry that found refers to.
  const auto [window, dc] = *found;
  attached_windows_.erase(found);
  ReleaseDC(window, dc);
}

bool GLContextMgrWin32::SetVSync(bool on) {
  const std::shared_ptr<GLContext> main = MainContextObject();
  return main && main->SetVSync(on);
}

// Null before a main context exists and again after it is destroyed.
ProcAddressGetter GLContextMgrWin32::GetProcAddressFunc() { return lookup_; }

void GLContextMgrWin32::GetClientSize(unsigned* width, unsigned* height) {
  RECT client{};
  // A client rectangle starts at 0,0, so right and bottom are the width and height. On failure
  // both come out as 0.
  if (!main_window_ || !GetClientRect(main_window_, &client)) client = {};
  *width = static_cast<unsigned>(client.right), *height = static_cast<unsigned>(client.bottom);
}

bool GLContextMgrWin32::SetBufferSize(unsigned, unsigned) {
  log::CLogError(LogChannel, "GLContextMgrWin32 cannot set buffer size.");
  return false;
}

// Init may change config to what was obtained. An interface other than GL or GLES creates nothing
// and takes the same failure path as a failed Init: the device context is released and 0 returned.
unsigned GLContextMgrWin32::CreateMainContext(GLContextConfig* config, GLStatesCache* states) {
  states->reserved = 0;
  main_window_ = static_cast<HWND>(config->window);
  main_dc_ = GetDC(main_window_);
  if (!main_dc_) {
    log::CLogError(LogChannel, "Failed to GetDC context!");
    main_window_ = nullptr;
    return 0;
  }
  std::shared_ptr<GLContext> context;
  if (config->interface == GLInterface::GL) {
    auto wgl = std::make_shared<WGLContext>();
    if (wgl->Init(main_dc_, config)) context = std::move(wgl);
  } else if (config->interface == GLInterface::GLES) {
    auto egl = std::make_shared<HVEGLContext>();
    if (egl->Init(main_dc_, config)) context = std::move(egl);
  }
  if (!context) {
    ReleaseDC(main_window_, main_dc_);
    main_window_ = nullptr, main_dc_ = nullptr;
    return 0;
  }
  const unsigned id = TakeContextId();
  // Must be read before the pointer is moved into the map below.
  lookup_ = context->GetProcAddressFunc();
  const std::lock_guard lock(platform_mutex_);
  platform_contexts_[id] = std::move(context);
  return id;
}

// The source can be any registered context, not just main. The configuration is not used, as the
// new context takes its settings from the original.
unsigned GLContextMgrWin32::CreateSharedContext(unsigned source, GLContextConfig*, GLStatesCache* states) {
  states->reserved = 0;
  const std::shared_ptr<GLContext> original = Find(source);
  if (!original) return 0;
  std::shared_ptr<GLContext> shared = original->CreateShared();
  if (!shared) return 0;
  const unsigned id = TakeContextId();
  const std::lock_guard lock(platform_mutex_);
  platform_contexts_[id] = std::move(shared);
  return id;
}

bool GLContextMgrWin32::MakeContextCurrent(unsigned id, void* dc) {
  if (id) {
    const std::shared_ptr<GLContext> context = Find(id);
    return context && context->MakeCurrent(true, dc);
  }
  std::shared_ptr<GLContext> any;
  {
    const std::lock_guard lock(platform_mutex_);
    // Releasing a binding needs some context to call, so this fails on an empty map; callers
    // unbind before they destroy the last one.
    if (platform_contexts_.empty()) return false;
    any = platform_contexts_.begin()->second;
  }
  return any->MakeCurrent(false, nullptr);  // Any context releases the calling thread's binding.
}

bool GLContextMgrWin32::DestroyContext(unsigned id) {
  std::shared_ptr<GLContext> gone;  // Destroyed outside the lock, when the last owner lets go.
  {
    const std::lock_guard lock(platform_mutex_);
    const auto found = platform_contexts_.find(id);
    if (found == platform_contexts_.end()) return false;
    gone = std::move(found->second);
    platform_contexts_.erase(found);
  }
  // The base class resets its main id only after this call returns, so the comparison still works
  // for the main context.
  if (id == MainContext()) lookup_ = nullptr;
  return true;
}

bool GLContextMgrWin32::PresentContext(unsigned id) {
  const std::shared_ptr<GLContext> context = Find(id);
  if (!context) return false;
  // Capturing comes before the swap, because the back buffer's contents are undefined afterwards.
  if (GetCapture()) {
    RECT client{};
    if (!GetClientRect(main_window_, &client)) client = {};
    OffsetRect(&client, -client.left, -client.top);
    CaptureFrame(static_cast<unsigned>(client.right), static_cast<unsigned>(client.bottom));
  }
  return context->Swap();
}

// The main context is asked first, and its refusal leaves the window and device context as they
// were. Passing the present window also counts as failure.
bool GLContextMgrWin32::ResetWindow(void* native) {
  const auto window = static_cast<HWND>(native);
  if (window == main_window_) {
    log::CLogError(LogChannel, "Same window, no need to set.");
    return false;
  }
  const HDC dc = GetDC(window);
  if (!dc) {
    log::CLogError(LogChannel, "No DC from new window!");
    return false;
  }
  const std::shared_ptr<GLContext> main = MainContextObject();
  if (!main || !main->ResetWindow(window)) {
    ReleaseDC(window, dc);
    return false;
  }
  // The contexts are collected under the lock and called after it is released, so platform_mutex_
  // is not held during their window changes.
  std::vector<std::shared_ptr<GLContext>> others;
  {
    const std::lock_guard lock(platform_mutex_);
    for (const auto& [id, context] : platform_contexts_) {
      if (context != main) others.push_back(context);
    }
  }
  for (const auto& context : others) context->ResetWindow(window);
  main_window_ = window, main_dc_ = dc;
  return true;
}

void GLContextMgrWin32::OnInterfaceReady() {
  // The main context is current at this point and the entry points are loaded, so debug output
  // skipped during the first MakeCurrent can now be turned on.
  if (const std::shared_ptr<GLContext> main = MainContextObject()) main->EnableDebugOutput();
}

}  // namespace halvo::gl
