// Pixel formats and WGL over the display library's GLX. Windows' rules are kept here: a window takes one pixel format,
// a context draws only to windows of its own format and is current on one thread at a time.
#include "platform/wgl.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "failure.h"
#include "platform/process.h"
#include "window_registry.h"
#include "window_system.h"

using namespace halvo::platform;

namespace {

// What an HGLRC points to. The handle keeps its value for the context's whole life, even when
// wglShareLists swaps `native` underneath it. `thread` and `window` change only in wglMakeCurrent,
// under the mutex of Contexts.
struct RenderingContext {
  void* native;
  int format;
  std::vector<int> attributes;  ///< As it was made, to make it again for sharing.
  DWORD thread = 0;             ///< Where it is current, 0 for nowhere.
  HWND window = nullptr;        ///< What it draws to there.
};

// Handles from callers are looked up in `live` by address alone, so a stale or foreign one is
// turned away without being dereferenced. The mutex is held through creation, deletion and
// switching, so a context cannot vanish halfway through one of them.
class Contexts {
 public:
  static Contexts& Instance() {
    // Not destroyed at exit, so a thread still using GL while statics are torn down finds a usable
    // mutex and set.
    static Contexts* const contexts = new Contexts;
    return *contexts;
  }

  std::mutex mutex;
  std::set<RenderingContext*> live;

  /// Under the mutex.
  RenderingContext* Find(HGLRC handle) {
    const auto found = live.find(reinterpret_cast<RenderingContext*>(handle));
    return found == live.end() ? nullptr : *found;
  }
};

// The calling thread's context. While it is set, its `thread` holds this thread's id, which keeps
// other threads from switching to it or deleting it. That is why SwapIntervalEXT can read
// `current->window` without the mutex.
constinit thread_local RenderingContext* current = nullptr;

/// A window device context with a pixel format, or null with the last error set.
std::optional<DeviceContextState> DrawableDC(HDC dc) {
  const auto state = DescribeDC(dc);
  // The screen's device context can be described but has no window, so it counts as an invalid
  // handle here. A window whose format is still 0 gets the format error instead.
  if (!state || !state->window) return Fail(ERROR_INVALID_HANDLE, std::optional<DeviceContextState>());
  if (!state->pixel_format) return Fail(ERROR_INVALID_PIXEL_FORMAT, std::optional<DeviceContextState>());
  return state;
}

// `share` may be any value a caller passed as a handle, so it must not be read before it is found
// in `live`. The mutex stays locked from that check on, so no other thread can delete it while the
// new context is made.
HGLRC CreateContext(HDC dc, RenderingContext* share, std::vector<int> attributes) {
  WindowSystem* const system = Windows();
  const auto state = DrawableDC(dc);
  if (!system || !state) return nullptr;
  Contexts& contexts = Contexts::Instance();
  const std::lock_guard lock(contexts.mutex);
  if (share && !contexts.live.contains(share)) return Fail<HGLRC>(ERROR_INVALID_HANDLE, nullptr);
  void* const native = system->CreateContext({state->pixel_format, share ? share->native : nullptr, attributes});
  if (!native) return Fail<HGLRC>(ERROR_INVALID_PARAMETER, nullptr);
  // The request above took a copy of `attributes`; only now may they be moved into the record,
  // where wglShareLists needs them again.
  auto* const context = new RenderingContext{native, state->pixel_format, std::move(attributes)};
  contexts.live.insert(context);
  return reinterpret_cast<HGLRC>(context);
}

/// Without a version, GLX gives a compatibility context where WGL gives the oldest core one.
std::vector<int> CreationAttributes(const int* list) {
  std::vector<int> attributes;
  bool core = false, versioned = false;
  // Reads pairs up to the zero name that ends the list, which is not stored itself. A null list
  // gives no pairs.
  for (const int* pair = list; pair && pair[0]; pair += 2) {
    attributes.insert(attributes.end(), {pair[0], pair[1]});
    if (pair[0] == WGL_CONTEXT_PROFILE_MASK_ARB) core = pair[1] & WGL_CONTEXT_CORE_PROFILE_BIT_ARB;
    if (pair[0] == WGL_CONTEXT_MAJOR_VERSION_ARB) versioned = true;
  }
  // A list of just the profile mask with the core bit becomes that pair plus major 3 and minor 2,
  // since 3.2 is the first version with profiles. A list that names a major version is passed on
  // unchanged.
  if (core && !versioned) {
    attributes.insert(attributes.end(), {WGL_CONTEXT_MAJOR_VERSION_ARB, 3, WGL_CONTEXT_MINOR_VERSION_ARB, 2});
  }
  return attributes;
}

HGLRC CreateContextAttribs(HDC dc, HGLRC share, const int* attributes) {
  RenderingContext* shared = reinterpret_cast<RenderingContext*>(share);
  return CreateContext(dc, shared, CreationAttributes(attributes));
}

/// The criteria of wglChoosePixelFormatARB; the minimum ones count up from 0.
struct Criteria {
  int color = 0, alpha = 0, depth = 0, stencil = 0, sample_buffers = 0, samples = 0;
  int double_buffer = -1;  ///< -1 for either.
  bool possible = true;
};

// An attribute outside the switch makes the whole list invalid, while a known one with a value
// that cannot be met only clears `possible`. ChoosePixelFormatARB turns the first into an error
// and the second into a success with no formats.
std::optional<Criteria> ParseCriteria(const int* list) {
  Criteria criteria;
  for (const int* pair = list; pair && pair[0]; pair += 2) {
    const int value = pair[1];
    switch (pair[0]) {
      case WGL_DRAW_TO_WINDOW_ARB:
      case WGL_SUPPORT_OPENGL_ARB: criteria.possible &= value != 0; break;
      case WGL_ACCELERATION_ARB: criteria.possible &= value == WGL_FULL_ACCELERATION_ARB; break;
      case WGL_PIXEL_TYPE_ARB: criteria.possible &= value == WGL_TYPE_RGBA_ARB; break;
      // Reduced to 0 or 1, because the filter compares it with 1 and takes a negative number as no
      // preference.
      case WGL_DOUBLE_BUFFER_ARB: criteria.double_buffer = value != 0; break;
      case WGL_COLOR_BITS_ARB: criteria.color = value; break;
      case WGL_ALPHA_BITS_ARB: criteria.alpha = value; break;
      case WGL_DEPTH_BITS_ARB: criteria.depth = value; break;
      case WGL_STENCIL_BITS_ARB: criteria.stencil = value; break;
      case WGL_SAMPLE_BUFFERS_ARB: criteria.sample_buffers = value; break;
      case WGL_SAMPLES_ARB: criteria.samples = value; break;
      default: return std::nullopt;
    }
  }
  return criteria;
}

BOOL ChoosePixelFormatARB(HDC dc, const int* integers, const float*, UINT capacity, int* formats, UINT* count) {
  WindowSystem* const system = Windows();
  const auto criteria = ParseCriteria(integers);
  if (!system || !DescribeDC(dc) || !count) return Fail(ERROR_INVALID_HANDLE);
  if (!criteria) return Fail(ERROR_INVALID_PARAMETER);
  const std::vector<PixelFormat>& all = system->PixelFormats();
  std::vector<int> matches;
  for (std::size_t i = 0; i < all.size() && criteria->possible; ++i) {
    const PixelFormat& format = all[i];
    // Colour and alpha bits together meet the colour request, so 32 accepts a format of 24 + 8.
    // For sample buffers, `samples > 0` counts as 0 or 1: a request for 1 needs a multisampled
    // format, and a request for 2 matches none.
    const bool fits = format.color_bits + format.alpha_bits >= criteria->color &&
                      format.alpha_bits >= criteria->alpha && format.depth_bits >= criteria->depth &&
                      format.stencil_bits >= criteria->stencil && (format.samples > 0) >= criteria->sample_buffers &&
                      format.samples >= criteria->samples &&
                      (criteria->double_buffer < 0 || format.double_buffer == (criteria->double_buffer == 1));
    // Formats are numbered from 1, so the one at place 0 is reported as 1; `rank` takes the 1 off
    // again.
    if (fits) matches.push_back(static_cast<int>(i) + 1);
  }
  // The closest first: the fewest samples, then the least depth, stencil and colour beyond the request.
  const auto rank = [&](int index) {
    const PixelFormat& format = all[index - 1];
    // Tuples compare from left to right, so 0 samples with 32 depth bits comes before 4 samples
    // with 16. Every match already meets the minimums, so the smaller value is also the closer
    // one.
    return std::tuple(format.samples, format.depth_bits, format.stencil_bits, format.alpha_bits, format.color_bits);
  };
  std::stable_sort(matches.begin(), matches.end(), [&](int a, int b) { return rank(a) < rank(b); });
  *count = static_cast<UINT>(std::min<std::size_t>(matches.size(), capacity));
  // With 10 matches and room for 4, the best 4 are copied and the count is 4. A null `formats`
  // still gets the count.
  if (formats) std::copy_n(matches.begin(), *count, formats);
  return TRUE;
}

// Built on the first call and then kept, so the pointer that GetExtensionsStringARB hands out
// stays valid.
const std::string& ExtensionString() {
  static const std::string extensions = [] {
    WindowSystem* const system = Windows();
    if (!system) return std::string();
    // The spaces at both ends let whole names match, the first and last included. Without them
    // GLX_ARB_create_context would also be found inside GLX_ARB_create_context_profile.
    const std::string glx = ' ' + system->GLExtensions() + ' ';
    const auto has = [&](const char* name) { return glx.find(' ' + std::string(name) + ' ') != std::string::npos; };
    std::string wgl = "WGL_ARB_extensions_string WGL_ARB_pixel_format";
    if (has("GLX_ARB_multisample")) wgl += " WGL_ARB_multisample";
    if (has("GLX_ARB_create_context")) wgl += " WGL_ARB_create_context";
    if (has("GLX_ARB_create_context_profile")) wgl += " WGL_ARB_create_context_profile";
    if (system->CanSetSwapInterval()) wgl += " WGL_EXT_swap_control";
    return wgl;
  }();
  return extensions;
}

const char* GetExtensionsStringARB(HDC) { return ExtensionString().c_str(); }

std::atomic<int> swap_interval = 1;

/// For the window of the calling thread's context.
BOOL SwapIntervalEXT(int interval) {
  WindowSystem* const system = Windows();
  if (!system || !current || interval < 0) return Fail(ERROR_INVALID_PARAMETER);
  if (!system->SetSwapInterval(current->window, interval)) return Fail(ERROR_INVALID_PARAMETER);
  // Stored only after the display took it, so a refused interval leaves the last accepted one to
  // be reported.
  swap_interval = interval;
  return TRUE;
}

int GetSwapIntervalEXT() { return swap_interval; }

template <class Function>
PROC AsProc(Function function) {
  return reinterpret_cast<PROC>(function);
}

}  // namespace

// Unlike ChoosePixelFormatARB, this takes the request as preferences: even a format that falls
// short can win, and only an empty list of formats leaves nothing to return.
int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* wanted) {
  WindowSystem* const system = Windows();
  if (!system || !DescribeDC(dc) || !wanted) return Fail(ERROR_INVALID_PARAMETER, 0);
  const std::vector<PixelFormat>& all = system->PixelFormats();
  const bool double_buffer = wanted->dwFlags & PFD_DOUBLEBUFFER;
  // Lower is better: what falls short first, then what is beyond the request.
  const auto rank = [&](const PixelFormat& format) {
    const auto short_of = [](int have, int want) { return std::max(want - have, 0); };
    const auto beyond = [](int have, int want) { return std::max(have - want, 0); };
    // An earlier entry outweighs all later ones. For depth 24 and stencil 8, a 24/0 format falls
    // short by (0, 8) and a 16/8 one by (8, 0), so 24/0 wins. Multisampling counts against a
    // format because the descriptor has no field to ask for it.
    return std::tuple(
        format.double_buffer != double_buffer, format.samples > 0, short_of(format.depth_bits, wanted->cDepthBits),
        short_of(format.stencil_bits, wanted->cStencilBits), short_of(format.alpha_bits, wanted->cAlphaBits),
        short_of(format.color_bits, wanted->cColorBits), beyond(format.depth_bits, wanted->cDepthBits),
        beyond(format.stencil_bits, wanted->cStencilBits), beyond(format.alpha_bits, wanted->cAlphaBits));
  };
  const auto best = std::min_element(all.begin(), all.end(), [&](auto& a, auto& b) { return rank(a) < rank(b); });
  if (best == all.end()) return Fail(ERROR_INVALID_PIXEL_FORMAT, 0);
  return static_cast<int>(best - all.begin()) + 1;
}

int DescribePixelFormat(HDC dc, int index, UINT size, PIXELFORMATDESCRIPTOR* descriptor) {
  WindowSystem* const system = Windows();
  if (!system || !DescribeDC(dc)) return Fail(ERROR_INVALID_HANDLE, 0);
  const std::vector<PixelFormat>& all = system->PixelFormats();
  const int count = static_cast<int>(all.size());
  // A null descriptor asks only for the number of formats, so it is answered before `index` and
  // `size` are checked.
  if (!descriptor) return count;
  if (index < 1 || index > count || size < sizeof(PIXELFORMATDESCRIPTOR)) return Fail(ERROR_INVALID_PARAMETER, 0);
  const PixelFormat& format = all[index - 1];
  *descriptor = {};
  descriptor->nSize = sizeof(PIXELFORMATDESCRIPTOR);
  descriptor->nVersion = 1;
  descriptor->dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | (format.double_buffer ? PFD_DOUBLEBUFFER : 0);
  descriptor->iPixelType = PFD_TYPE_RGBA;
  descriptor->cColorBits = format.color_bits;
  // With 8 bits to a channel, these shifts describe a pixel as 0xAARRGGBB.
  descriptor->cRedBits = format.red_bits, descriptor->cRedShift = 16;
  descriptor->cGreenBits = format.green_bits, descriptor->cGreenShift = 8;
  descriptor->cBlueBits = format.blue_bits, descriptor->cBlueShift = 0;
  descriptor->cAlphaBits = format.alpha_bits, descriptor->cAlphaShift = format.alpha_bits ? 24 : 0;
  descriptor->cDepthBits = format.depth_bits;
  descriptor->cStencilBits = format.stencil_bits;
  return count;
}

BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR*) {
  WindowSystem* const system = Windows();
  const auto state = DescribeDC(dc);
  if (!system || !state || !state->window) return Fail(ERROR_INVALID_HANDLE);
  // A format of 0 means none chosen yet. After that, the same format succeeds again without
  // reaching the display, and another is refused.
  if (state->pixel_format) return state->pixel_format == format ? TRUE : Fail(ERROR_INVALID_PIXEL_FORMAT);
  // The display is asked first, so a format it rejects is not recorded and the window can still
  // take another. Recording fails only when the window has gone in between.
  if (!system->SetPixelFormat(state->window, format)) return Fail(ERROR_INVALID_PIXEL_FORMAT);
  return RecordPixelFormat(dc, format) ? TRUE : Fail(ERROR_INVALID_HANDLE);
}

HGLRC wglCreateContext(HDC dc) { return CreateContext(dc, nullptr, {}); }

BOOL wglDeleteContext(HGLRC handle) {
  WindowSystem* const system = Windows();
  Contexts& contexts = Contexts::Instance();
  const std::lock_guard lock(contexts.mutex);
  RenderingContext* const context = contexts.Find(handle);
  if (!system || !context) return Fail(ERROR_INVALID_HANDLE);
  // `current` of the other thread cannot be reached from here and would be left pointing at a
  // deleted record.
  if (context->thread && context->thread != GetCurrentThreadId()) return Fail(ERROR_BUSY);
  // The thread has to let go of the native context before it is deleted, and `current` must not
  // outlive the record.
  if (context == current) {
    system->MakeCurrent(nullptr, nullptr);
    current = nullptr;
  }
  system->DeleteContext(context->native);
  contexts.live.erase(context);
  delete context;
  return TRUE;
}

BOOL wglMakeCurrent(HDC dc, HGLRC handle) {
  WindowSystem* const system = Windows();
  if (!system) return Fail(ERROR_INVALID_HANDLE);
  Contexts& contexts = Contexts::Instance();
  const std::lock_guard lock(contexts.mutex);
  // A null handle releases the thread's context and ignores `dc`. With nothing current there is
  // nothing to do, and that is a success.
  if (!handle) {
    if (!current) return TRUE;
    if (!system->MakeCurrent(nullptr, nullptr)) return Fail(ERROR_INVALID_HANDLE);
    std::exchange(current, nullptr)->thread = 0;
    return TRUE;
  }
  RenderingContext* const context = contexts.Find(handle);
  if (!context) return Fail(ERROR_INVALID_HANDLE);
  // This thread's own id passes: making the current context current again is how it moves to
  // another window of its format.
  if (context->thread && context->thread != GetCurrentThreadId()) return Fail(ERROR_BUSY);
  const auto state = DrawableDC(dc);
  if (!state) return FALSE;
  if (state->pixel_format != context->format) return Fail(ERROR_INVALID_PIXEL_FORMAT);
  // The checks and the native switch come before the bookkeeping, so a failure leaves the previous
  // context on record as current.
  if (!system->MakeCurrent(state->window, context->native)) return Fail(ERROR_INVALID_HANDLE);
  // The old context is released before the new one is marked. When both are the same, the reverse
  // order would leave `thread` at 0 for a context that is still current.
  if (current) current->thread = 0;
  current = context;
  context->thread = GetCurrentThreadId();
  context->window = state->window;
  return TRUE;
}

HGLRC wglGetCurrentContext() { return reinterpret_cast<HGLRC>(current); }

// GLX shares objects only among contexts made so from the start, so the second context is made again.
BOOL wglShareLists(HGLRC first, HGLRC second) {
  WindowSystem* const system = Windows();
  Contexts& contexts = Contexts::Instance();
  const std::lock_guard lock(contexts.mutex);
  RenderingContext* const source = contexts.Find(first);
  RenderingContext* const target = contexts.Find(second);
  if (!system || !source || !target || source == target) return Fail(ERROR_INVALID_HANDLE);
  // Being current on the calling thread counts as well, since the native context is about to be
  // replaced.
  if (target->thread) return Fail(ERROR_BUSY);
  // Made before the old one is deleted, so a failure leaves the target as it was. Its handle stays
  // the same, as only `native` changes.
  void* const native = system->CreateContext({target->format, source->native, target->attributes});
  if (!native) return Fail(ERROR_INVALID_PARAMETER);
  system->DeleteContext(std::exchange(target->native, native));
  return TRUE;
}

BOOL wglSwapLayerBuffers(HDC dc, UINT planes) {
  WindowSystem* const system = Windows();
  const auto state = DrawableDC(dc);
  if (!system || !state) return FALSE;
  if (!(planes & WGL_SWAP_MAIN_PLANE)) return TRUE;  // There are no overlay planes.
  return system->SwapBuffers(state->window) ? TRUE : Fail(ERROR_INVALID_HANDLE);
}

// Resolves names only while the calling thread has a context. Names that start with wgl are
// answered from the functions above, and others go to the display library as they are.
PROC wglGetProcAddress(const char* name) {
  WindowSystem* const system = Windows();
  if (!system || !name || !current) return Fail<PROC>(ERROR_PROC_NOT_FOUND, nullptr);
  if (std::strncmp(name, "wgl", 3) != 0) return system->ProcAddress(name);
  const std::string_view wanted = name;
  const bool has_context_creation = ExtensionString().find("WGL_ARB_create_context") != std::string::npos;
  if (wanted == "wglCreateContextAttribsARB" && has_context_creation) return AsProc(CreateContextAttribs);
  if (wanted == "wglChoosePixelFormatARB") return AsProc(ChoosePixelFormatARB);
  if (wanted == "wglGetExtensionsStringARB") return AsProc(GetExtensionsStringARB);
  if (system->CanSetSwapInterval()) {
    if (wanted == "wglSwapIntervalEXT") return AsProc(SwapIntervalEXT);
    if (wanted == "wglGetSwapIntervalEXT") return AsProc(GetSwapIntervalEXT);
  }
  return Fail<PROC>(ERROR_PROC_NOT_FOUND, nullptr);
}

// The software and open-source drivers dispatch through one library that keeps the current context per thread. It is
// looked for only once some context has loaded it, and never loaded from here.
GLContextKey halvo::platform::CurrentGLContextKey() {
  static std::atomic<GLContextKey> found{nullptr};
  // Only a hit is kept. A miss is tried again on the next call, since a driver may load the
  // library later.
  if (const GLContextKey key = found.load(std::memory_order_acquire)) return key;
  // RTLD_NOLOAD finds the library only if it is loaded already, but still takes a reference, which
  // the dlclose below gives back.
  void* const dispatch = dlopen("libglapi.so.0", RTLD_LAZY | RTLD_NOLOAD);
  if (!dispatch) return nullptr;
  const auto key = reinterpret_cast<GLContextKey>(dlsym(dispatch, "_glapi_get_context"));
  dlclose(dispatch);  // The driver's own reference keeps it.
  if (key) found.store(key, std::memory_order_release);
  return key;
}
