/*
 * Implements the window system over one Xlib connection: it makes windows, collects their events
 * as Windows messages, and sets up GLX pixel formats, contexts and buffer swaps. Requests that can
 * fail run under an ErrorTrap, whose Take waits for the server and turns an X error into a plain
 * failure result. The mutex keeps the requests of different threads apart, which the traps depend
 * on. For GL, a window first needs SetPixelFormat, which gives it a child window to draw to;
 * MakeCurrent and SwapBuffers fail without it. OpenWindowSystem creates the one instance and hands
 * it out again on later calls.
 */
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "x11.h"

namespace halvo::platform::x11 {
namespace {

// Lets unique_ptr free what Xlib and GLX allocate, on early returns too.
struct XDeleter {
  void operator()(void* data) const { XFree(data); }
};

// StructureNotifyMask brings the configure and destroy events that TakeEvents needs to keep its
// records true.
constexpr long kInputEvents = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                              StructureNotifyMask | ExposureMask;

/// What the connection knows of a window that this process made.
struct OwnWindow {
  // The size as last reported by the server. TranslateEvent compares against it to tell a resize
  // from a move.
  int width = 0, height = 0;
  Window surface = 0;  ///< The child that GL draws to, in the visual of its pixel format.
  Colormap colormap = 0;
};

// Public methods that use the window records or send requests take the mutex once, and the private
// helpers expect it to be held. It is not recursive, so a method that holds it must not call
// another one that locks: hence LockedNumberProperty beside NumberProperty.
class X11WindowSystem final : public WindowSystem {
 public:
  explicit X11WindowSystem(Display* display) : display_(display) {
    // Any window of another process may vanish between two requests, and Xlib's answer to an error is exit().
    // Unlike XSetErrorHandler, this concerns our connection alone.
    CatchErrors(display_);
    // Must come after CatchErrors, as it already sends requests. It needs no lock, since no other
    // thread has the object yet.
    LoadPixelFormats();
  }

  std::vector<HWND> TopLevelWindows() override {
    const std::lock_guard lock(mutex_);
    std::vector<HWND> windows;
    for (const Window child : Children(DefaultRootWindow(display_))) {
      // Under a window manager the root's children are frames, so the application's window inside
      // is given instead. A child without a marked window stands for itself.
      windows.push_back(ToHandle(FindManaged(child).value_or(child)));
    }
    return windows;
  }

  bool Exists(HWND window) override {
    const std::lock_guard lock(mutex_);
    ErrorTrap trap(display_);
    XWindowAttributes ignored;
    // A window that is gone makes the server answer with an error, which the trap collects.
    const bool found = XGetWindowAttributes(display_, ToWindow(window), &ignored) != 0;
    return !trap.Take() && found;
  }

  std::optional<std::uint32_t> NumberProperty(HWND window, const char* name) override {
    const std::lock_guard lock(mutex_);
    return LockedNumberProperty(ToWindow(window), name);
  }

  HWND CreateWindow(int x, int y, int width, int height, const std::string& title, bool resizable) override {
    // X has no windows of zero size and would answer with an error.
    if (width <= 0 || height <= 0) return nullptr;
    const std::lock_guard lock(mutex_);
    XSetWindowAttributes attributes{};
    attributes.event_mask = kInputEvents;
    attributes.background_pixel = BlackPixel(display_, DefaultScreen(display_));
    ErrorTrap trap(display_);
    const Window window = XCreateWindow(display_, DefaultRootWindow(display_), x, y, static_cast<unsigned>(width),
                                        static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                        CWEventMask | CWBackPixel, &attributes);
    // Take waits for the server's answer. XCreateWindow returns a number even when the request
    // fails, so the number alone proves nothing.
    if (trap.Take() || !window) return nullptr;  // The server made no window then.

    // With this protocol set, the window manager's close button sends a message, which becomes
    // WM_CLOSE. Without it the manager may cut the whole connection.
    Atom close = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display_, window, &close, 1);
    const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    // The older property and the newer one for UTF-8 titles, so that either kind of window manager
    // finds the title.
    for (const char* name : {"WM_NAME", "_NET_WM_NAME"}) {
      XChangeProperty(display_, window, XInternAtom(display_, name, False), utf8, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    }
    const std::unique_ptr<XSizeHints, XDeleter> hints(XAllocSizeHints());
    // Marks position and size as chosen by the user, which asks the window manager to keep them
    // instead of placing the window itself.
    hints->flags = USPosition | USSize;
    hints->x = x, hints->y = y, hints->width = width, hints->height = height;
    // X has no flag for a fixed size: equal minimum and maximum say it.
    if (!resizable) {
      hints->flags |= PMinSize | PMaxSize;
      hints->min_width = hints->max_width = width;
      hints->min_height = hints->max_height = height;
    }
    XSetWMNormalHints(display_, window, hints.get());
    // Recorded with the requested size, so a first configure event that confirms it gives no
    // WM_SIZE. Events of windows not in this map are dropped.
    windows_[window] = {width, height, 0, 0};
    // Xlib buffers requests; without the flush they could wait until some later call sends them.
    XFlush(display_);
    return ToHandle(window);
  }

  void DestroyWindow(HWND handle) override {
    const std::lock_guard lock(mutex_);
    const auto found = windows_.find(ToWindow(handle));
    // Only windows made here are destroyed; a foreign or already destroyed one is left alone.
    if (found == windows_.end()) return;
    // The server destroys the GL child along with its parent, so only the colormap is freed
    // separately.
    XDestroyWindow(display_, found->first);
    if (found->second.colormap) XFreeColormap(display_, found->second.colormap);
    // Events still queued for the window now find no record, and TakeEvents skips them.
    windows_.erase(found);
    XFlush(display_);
  }

  void ShowWindow(HWND window, bool show) override {
    const std::lock_guard lock(mutex_);
    if (!windows_.contains(ToWindow(window))) return;
    show ? XMapWindow(display_, ToWindow(window)) : XUnmapWindow(display_, ToWindow(window));
    XFlush(display_);
  }

  // Answers from the record without asking the server, so a resize shows only after TakeEvents has
  // read its event.
  bool ClientSize(HWND window, int* width, int* height) override {
    const std::lock_guard lock(mutex_);
    const auto found = windows_.find(ToWindow(window));
    if (found == windows_.end()) return false;
    *width = found->second.width, *height = found->second.height;
    return true;
  }

  void TakeEvents(std::vector<WindowEvent>& events) override {
    const std::lock_guard lock(mutex_);
    // XPending also sends buffered requests and does not wait, and XNextEvent is called only when
    // an event is there, so this returns once the queue is empty.
    while (XPending(display_)) {
      XEvent event;
      XNextEvent(display_, &event);
      const auto found = windows_.find(event.xany.window);
      if (found == windows_.end()) continue;
      if (event.type == DestroyNotify && event.xdestroywindow.window == found->first) {
        // Another program destroyed it: as on Windows, it learns of that by WM_DESTROY.
        if (found->second.colormap) XFreeColormap(display_, found->second.colormap);
        // Erased before the message is handed out: from here on the window counts as unknown, and
        // a later DestroyWindow does nothing.
        windows_.erase(found);
        events.push_back({ToHandle(event.xdestroywindow.window), WM_DESTROY, 0, 0, 0});
        continue;
      }
      OwnWindow& own = found->second;
      // Updates the recorded size through the references, so the surface below is resized to the
      // new one.
      TranslateEvent(display_, event, own.width, own.height, events);
      // X does not resize a child with its parent; GL would go on drawing at the old size.
      if (event.type == ConfigureNotify && own.surface) {
        XResizeWindow(display_, own.surface, static_cast<unsigned>(own.width), static_cast<unsigned>(own.height));
      }
    }
  }

  void* NativeDisplay() override { return display_; }

  const std::vector<PixelFormat>& PixelFormats() override { return formats_; }

  // Formats count from 1, as on Windows: format 1 is configs_[0]. The GL surface is a child
  // because an X window's visual is fixed when it is made, and the parent was made before the
  // format was known.
  bool SetPixelFormat(HWND handle, int format) override {
    if (format < 1 || format > static_cast<int>(formats_.size())) return false;
    const std::lock_guard lock(mutex_);
    const auto found = windows_.find(ToWindow(handle));
    if (found == windows_.end()) return false;
    OwnWindow& own = found->second;
    const std::unique_ptr<XVisualInfo, XDeleter> visual(glXGetVisualFromFBConfig(display_, configs_[format - 1]));
    if (!visual) return false;
    XSetWindowAttributes attributes{};
    // A window whose visual differs from its parent's needs a colormap made for that visual.
    attributes.colormap = XCreateColormap(display_, found->first, visual->visual, AllocNone);
    // Set explicitly because the default copies the parent's border, which is an error when the
    // depths differ.
    attributes.border_pixel = 0;
    // Without an event mask of its own, the child's input goes to the window.
    ErrorTrap trap(display_);
    const Window surface =
        XCreateWindow(display_, found->first, 0, 0, static_cast<unsigned>(own.width), static_cast<unsigned>(own.height),
                      0, visual->depth, InputOutput, visual->visual, CWColormap | CWBorderPixel, &attributes);
    // The failed child leaves no record, so its colormap must be freed here.
    if (trap.Take() || !surface) {
      XFreeColormap(display_, attributes.colormap);
      return false;
    }
    XMapWindow(display_, surface);
    // Recorded only now that the server has accepted it, so Surface never gives out a window that
    // failed.
    own.surface = surface;
    own.colormap = attributes.colormap;
    XFlush(display_);
    return true;
  }

  void* CreateContext(const ContextRequest& request) override {
    if (request.format < 1 || request.format > static_cast<int>(formats_.size())) return nullptr;
    const GLXFBConfig config = configs_[request.format - 1];
    const auto share = static_cast<GLXContext>(request.share);
    const std::lock_guard lock(mutex_);
    ErrorTrap trap(display_);
    GLXContext context = nullptr;
    // No attributes asks for a plain context. With attributes but without the extension, the
    // context stays null and the caller learns of the failure.
    if (request.attributes.empty()) {
      context = glXCreateNewContext(display_, config, GLX_RGBA_TYPE, share, True);
    } else if (create_with_attributes_) {
      std::vector<int> attributes = request.attributes;
      // GLX reads the list up to a 0, which the copy adds.
      attributes.push_back(0);
      context = create_with_attributes_(display_, config, share, True, attributes.data());
    }
    // A context can come back although the server reported an error; it is destroyed so that it
    // does not leak.
    if (trap.Take() && context) {
      glXDestroyContext(display_, context);
      context = nullptr;
    }
    return context;
  }

  void DeleteContext(void* context) override {
    const std::lock_guard lock(mutex_);
    glXDestroyContext(display_, static_cast<GLXContext>(context));
    XFlush(display_);
  }

  bool MakeCurrent(HWND window, void* context) override {
    const std::lock_guard lock(mutex_);
    ErrorTrap trap(display_);
    // A null context releases the calling thread's current one, and needs no window for that.
    if (!context) return glXMakeContextCurrent(display_, None, None, nullptr) && !trap.Take();
    const Window surface = Surface(window);
    // Zero for an unknown window and for one without a pixel format alike.
    if (!surface) return false;
    const bool made = glXMakeContextCurrent(display_, surface, surface, static_cast<GLXContext>(context));
    // Take stands first so that the errors are collected whether or not the call succeeded.
    return !trap.Take() && made;
  }

  bool SwapBuffers(HWND window) override {
    const std::lock_guard lock(mutex_);
    const Window surface = Surface(window);
    if (!surface) return false;
    ErrorTrap trap(display_);
    glXSwapBuffers(display_, surface);
    // Waits for the server, so each swap costs a round trip.
    return !trap.Take();
  }

  void (*ProcAddress(const char* name))() override {
    return glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name));
  }

  const std::string& GLExtensions() override { return extensions_; }

  // The address of glXSwapIntervalEXT is there whether or not the display has the extension, and calling it without
  // crashes: only the extension string tells.
  bool CanSetSwapInterval() override {
    return HasExtension("GLX_EXT_swap_control") || HasExtension("GLX_MESA_swap_control");
  }

  bool SetSwapInterval(HWND window, int interval) override {
    const std::lock_guard lock(mutex_);
    if (HasExtension("GLX_EXT_swap_control")) {
      // This extension sets the interval for one drawable, so the window must already have its
      // surface.
      const auto set = reinterpret_cast<void (*)(Display*, GLXDrawable, int)>(ProcAddress("glXSwapIntervalEXT"));
      const Window surface = Surface(window);
      if (!set || !surface) return false;
      ErrorTrap trap(display_);
      set(display_, surface, interval);
      return !trap.Take();
    }
    if (HasExtension("GLX_MESA_swap_control")) {
      // This one takes no window and acts on the current context, so the window argument goes
      // unused. It returns 0 on success.
      const auto set = reinterpret_cast<int (*)(unsigned)>(ProcAddress("glXSwapIntervalMESA"));
      return set && set(static_cast<unsigned>(interval)) == 0;
    }
    return false;
  }

 private:
  using CreateContextAttribs = GLXContext (*)(Display*, GLXFBConfig, GLXContext, X11_BOOL, const int*);

  // Under the mutex: each of these asks about a window that may be another program's, and gone.

  std::optional<std::uint32_t> LockedNumberProperty(Window window, const char* name) {
    // An atom that nobody has made yet means that no window can have the property, which saves the
    // request.
    const Atom property = XInternAtom(display_, name, /*only_if_exists=*/True);
    if (property == None) return std::nullopt;
    Atom type;
    int bits = 0;
    unsigned long count = 0, unread;
    unsigned char* data = nullptr;
    ErrorTrap trap(display_);
    const int status = XGetWindowProperty(display_, window, property, 0, 1, False, AnyPropertyType, &type, &bits,
                                          &count, &unread, &data);
    const std::unique_ptr<unsigned char, XDeleter> owner(data);
    // Only the first item is read, and only if it is a 32-bit one. A missing property is no error:
    // it comes back with a count of 0.
    if (trap.Take() || status != Success || !data || bits != 32 || count == 0) return std::nullopt;
    return static_cast<std::uint32_t>(*reinterpret_cast<const long*>(data));  // Xlib widens 32-bit items.
  }

  std::vector<Window> Children(Window window) {
    Window root, parent;
    Window* children = nullptr;
    unsigned count = 0;
    ErrorTrap trap(display_);
    const Status status = XQueryTree(display_, window, &root, &parent, &children, &count);
    const std::unique_ptr<Window, XDeleter> owner(children);
    // Take comes before the result is used, since the window may have vanished in between; it then
    // simply has no children.
    if (trap.Take() || !status) return {};
    return {children, children + count};
  }

  /// A window manager puts frames around a top-level window, and marks the window itself with WM_STATE.
  std::optional<Window> FindManaged(Window window) {
    // Tests that the property is there, not its value: a state of 0 still marks the window.
    if (LockedNumberProperty(window, "WM_STATE")) return window;
    // Goes depth first and stops at the first marked window, since a frame may nest several
    // levels.
    for (const Window child : Children(window)) {
      if (const auto managed = FindManaged(child)) return managed;
    }
    return std::nullopt;
  }

  /// Under the mutex.
  Window Surface(HWND window) {
    const auto found = windows_.find(ToWindow(window));
    return found == windows_.end() ? 0 : found->second.surface;
  }

  bool HasExtension(const std::string& name) const {
    // The added spaces make it match whole names only: GLX_EXT_swap_control is not found in
    // GLX_EXT_swap_control_tear, nor missed at either end of the string.
    return (' ' + extensions_ + ' ').find(' ' + name + ' ') != std::string::npos;
  }

  /// The configurations that a Windows program would see: RGBA with 8 bits a colour, for windows, not slow, once
  /// each. The display offers more than one of each, differing in what Windows does not describe.
  void LoadPixelFormats() {
    int glx_error, glx_event;
    // Without GLX the list of formats stays empty, so SetPixelFormat and CreateContext refuse
    // every number.
    if (!glXQueryExtension(display_, &glx_error, &glx_event)) return;
    const int screen = DefaultScreen(display_);
    extensions_ = glXQueryExtensionsString(display_, screen);
    create_with_attributes_ = reinterpret_cast<CreateContextAttribs>(ProcAddress("glXCreateContextAttribsARB"));
    // As with the swap interval, an address alone does not prove support.
    if (!HasExtension("GLX_ARB_create_context")) create_with_attributes_ = nullptr;

    int count = 0;
    const std::unique_ptr<GLXFBConfig, XDeleter> configs(glXGetFBConfigs(display_, screen, &count));
    for (int i = 0; i < count; ++i) {
      const auto get = [&](int attribute) {
        int value = 0;
        glXGetFBConfigAttrib(display_, configs.get()[i], attribute, &value);
        return value;
      };
      if (!(get(GLX_DRAWABLE_TYPE) & GLX_WINDOW_BIT) || !(get(GLX_RENDER_TYPE) & GLX_RGBA_BIT) ||
          !get(GLX_X_RENDERABLE) || !get(GLX_VISUAL_ID) || get(GLX_X_VISUAL_TYPE) != GLX_TRUE_COLOR ||
          get(GLX_CONFIG_CAVEAT) == GLX_SLOW_CONFIG || get(GLX_ACCUM_RED_SIZE) != 0 || get(GLX_RED_SIZE) != 8 ||
          get(GLX_GREEN_SIZE) != 8 || get(GLX_BLUE_SIZE) != 8) {
        continue;
      }
      const auto bits = [&](int attribute) { return static_cast<BYTE>(get(attribute)); };
      // The first value is the sum of the colour bits without alpha: 8 + 8 + 8 = 24.
      const PixelFormat format{static_cast<BYTE>(bits(GLX_RED_SIZE) + bits(GLX_GREEN_SIZE) + bits(GLX_BLUE_SIZE)),
                               bits(GLX_RED_SIZE),
                               bits(GLX_GREEN_SIZE),
                               bits(GLX_BLUE_SIZE),
                               bits(GLX_ALPHA_SIZE),
                               bits(GLX_DEPTH_SIZE),
                               bits(GLX_STENCIL_SIZE),
                               bits(GLX_SAMPLES),
                               get(GLX_DOUBLEBUFFER) != 0};
      // The first configuration of equal ones wins, so the order that GLX gives decides which is
      // used.
      if (Known(format)) continue;
      formats_.push_back(format);
      // Added in step with formats_, because one format number indexes both lists.
      configs_.push_back(configs.get()[i]);
    }
  }

  bool Known(const PixelFormat& format) const {
    for (const PixelFormat& known : formats_) {
      if (std::memcmp(&known, &format, sizeof format) == 0) return true;
    }
    return false;
  }

  // Not closed anywhere in this class: the connection lasts as long as the process.
  Display* const display_;
  std::mutex mutex_;  ///< Over the windows and the requests, so that each trap sees only its own.
  std::map<Window, OwnWindow> windows_;
  // Filled by the constructor and then only read, which is why PixelFormats and the range checks
  // go without the lock.
  std::vector<PixelFormat> formats_;
  std::vector<GLXFBConfig> configs_;
  std::string extensions_;
  CreateContextAttribs create_with_attributes_ = nullptr;
};

}  // namespace
}  // namespace halvo::platform::x11

// Gives null if no display can be reached, and tries again at the next call, because only a
// success is kept. The instance is never deleted.
halvo::platform::WindowSystem* OpenWindowSystem(void (*report_lost)(const char* message)) {
  static std::mutex mutex;
  static halvo::platform::WindowSystem* system = nullptr;

  const std::lock_guard lock(mutex);
  // Done on each call and before connecting, so a later caller can still set the reporter. Null
  // leaves the present one in place.
  halvo::platform::x11::SetLostReporter(report_lost);
  if (system) return system;
  // Must come before the connection is opened, since Xlib sets up a display's locking when it
  // opens it.
  XInitThreads();
  // The null name makes Xlib take the display from the DISPLAY variable.
  if (Display* display = XOpenDisplay(nullptr)) system = new halvo::platform::x11::X11WindowSystem(display);
  return system;
}
