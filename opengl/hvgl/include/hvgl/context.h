// The process's OpenGL contexts: a main context on a window and any number of contexts that share its objects, each
// with a number, a record of the thread it is current on and its cache of GL bindings.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "hvgl/export.h"
#include "hvgl/interface.h"
#include "hvgl/states_cache.h"

namespace halvo::image {
class Surface;
}

namespace halvo::gl {

/// What a context should be. The platform writes back what it obtained.
struct GLContextConfig {
  GLInterface interface = GLInterface::None;  ///< GL through WGL or GLES through EGL; anything else fails.
  GLProfile profile = GLProfile::None;        ///< Core, or else the compatibility profile (WGL only).
  std::uint32_t version = 0;                  ///< major x 100 + minor x 10; picks the GLES client version.
  void* window = nullptr;                     ///< The native window that the main context draws to.
  std::uint8_t swap_interval = 0;             ///< Applied at every make-current.
  std::uint8_t depth_bits = 0;                ///< 0 asks for nothing under EGL.
  std::uint8_t stencil_bits = 0;              ///< 0 asks for nothing under EGL.
  std::uint8_t samples = 0;                   ///< Below 2: no multisampling.
  bool debug = false;                         ///< A debug context, with the debug-message callback installed.
  std::uint8_t alpha_bits = 0;                ///< Of the WGL pixel format.
  /// WGL: its first byte is the colour bits of the pixel format. EGL: the red size, -1 for no request.
  std::int32_t color = 0;
  std::int32_t green_size = -1;  ///< EGL; -1 for no request, as for the next three.
  std::int32_t blue_size = -1;
  std::int32_t alpha_size = -1;
  std::int32_t sample_buffers = -1;  ///< EGL; -1 is sent as 0.
  std::int32_t depth_encoding = -1;  ///< EGL: 0 linear, any other value nonlinear.
  bool dump_configs = false;         ///< EGL: log every config of the display before choosing.
};

/// One context, as the manager records it. Valid until that context is destroyed. The manager changes
/// `current_thread` under a lock that the readers of the record do not hold.
struct GLContextInfo {
  std::uint32_t id = 0;
  GLContextConfig config;            ///< As the platform gave it back; a clone has a copy of its source's.
  std::uint32_t current_thread = 0;  ///< The thread it is current on, 0 for none.
  std::uint32_t creator_thread = 0;
  GLStatesCache* states = nullptr;  ///< Owned by the manager.
};

/// Receives the next presented frame of the main window, the top row first, in A8R8G8B8. Called on the presenting
/// thread; the frame is the receiver's to keep.
class HVGL_API ICapture {
 public:
  virtual ~ICapture();
  virtual void OnCapture(std::shared_ptr<halvo::image::Surface> frame) = 0;
};

/// A context of the window system.
class HVGL_API GLContext {
 public:
  virtual ~GLContext();
  /// Fully initialised: only then does it swap and apply a swap interval.
  virtual bool IsValid();
  virtual bool Swap() = 0;
  /// A context that shares this one's objects; empty on failure.
  virtual std::shared_ptr<GLContext> CreateShared() = 0;
  /// Binds to the calling thread, on `dc` or its own device context, or releases the calling thread's context.
  virtual bool MakeCurrent(bool current, void* dc) = 0;
  virtual ProcAddressGetter GetProcAddressFunc() = 0;
  /// Moves the drawing surface to another native window.
  virtual bool ResetWindow(void* window) = 0;
  /// No platform supports it.
  virtual bool SetBackBufferSize(unsigned width, unsigned height) = 0;
  virtual void GetBackBufferSize(unsigned* width, unsigned* height) = 0;
  /// Installs the GL debug-message callback on a debug context.
  virtual void EnableDebugOutput() = 0;
  virtual void ResetSurface() = 0;
  /// Prepares another device context for drawing with this context; gives it back, or null.
  virtual void* AttachDC(void* dc) = 0;
  virtual void DetachDC(void* dc, void* argument) = 0;
  /// Does nothing and succeeds, unless the platform can.
  virtual bool SetVSync(bool on);
};

/// Owns the contexts and hands out their numbers. The window-system work is the platform's (`Init` makes the one
/// implementation).
///
/// Thread safety: any thread may call it. One mutex guards the context map and every record in it; the calling
/// thread's current context is thread-local. The capture slot is not guarded: arm it on the thread that presents.
/// A context that is current on another thread must not be destroyed. Calls fail by giving 0, false or null, most
/// with a line on the layer's channel.
class HVGL_API GLContextMgr : private StatesCacheDirectory {
 public:
  /// Makes the singleton on the first call, which must not race another; it is never destroyed.
  static GLContextMgr* Init();
  /// Null before `Init`.
  static GLContextMgr* Instance();

  virtual ~GLContextMgr();

  /// Makes the main context current on the calling thread and loads the entry points for it. Gives its id, or 0 when
  /// there is one already or the platform fails. Ids start at 1 and are never given twice.
  virtual unsigned Create(const GLContextConfig* config);
  /// A context that shares the objects of `source`, not made current; 0 on failure.
  unsigned Clone(unsigned source);
  unsigned Clone();
  /// The main context goes last; destroying it resets the entry points.
  bool Destroy(unsigned id);
  /// Every context, the main one last; the entry points stay loaded.
  bool DestroyAll();
  bool DestroyCurrentThreadContext();
  /// Id 0 releases the calling thread's context. A null `dc` means the context's own.
  bool MakeCurrent(unsigned id, void* dc);
  /// Swaps the main context, after the capture if one is armed. False off the main context's thread.
  bool Present();
  bool SetWindow(void* window);
  void* Window();
  unsigned MainContext();
  /// Null for an id that names no context.
  const GLContextInfo* Info(unsigned id);
  /// Ascending.
  void ListAllContext(std::vector<unsigned>& ids);
  GLStatesCache* ContextStatesCache(unsigned id);
  unsigned CurrentThreadContext();
  const GLContextInfo* CurrentThreadContextInfo();
  GLStatesCache* CurrentThreadContextStatesCache();
  /// Lets the platform refresh the calling thread's context.
  void UpdateCurrent();
  /// Armed until the next `Present` that reaches the platform.
  void SetCapture(std::shared_ptr<ICapture> capture);
  std::shared_ptr<ICapture> GetCapture();

  /// Forget deleted names in the caches of every context (framebuffers: of the calling thread's only).
  void DeleteBuffers(int count, const unsigned* names);
  void DeleteFramebuffers(int count, const unsigned* names);
  void DeleteProgram(unsigned program);
  void DeleteRenderbuffers(int count, const unsigned* names);
  void DeleteTextures(int count, const unsigned* names);
  void DeleteVertexArrays(int count, const unsigned* names);

  /// Prepares another window for drawing with the main context; gives its device context, or null.
  virtual void* AttachWindow(void* window) = 0;
  virtual void DetachWindow(void* window, void* argument) = 0;
  virtual bool SetVSync(bool on);
  virtual ProcAddressGetter GetProcAddressFunc() = 0;
  virtual void GetClientSize(unsigned* width, unsigned* height) = 0;
  virtual bool SetBufferSize(unsigned width, unsigned height) = 0;

 protected:
  GLContextMgr();

  // The platform's part. Those marked "locked" are called under the mutex and must not call back into a locking
  // operation of the manager.
  virtual unsigned CreateMainContext(GLContextConfig* config, GLStatesCache* states) = 0;
  virtual unsigned CreateSharedContext(unsigned source, GLContextConfig* config, GLStatesCache* states) = 0;  // Locked.
  virtual bool MakeContextCurrent(unsigned id, void* dc) = 0;                                                 // Locked.
  virtual bool DestroyContext(unsigned id) = 0;                                                               // Locked.
  /// The capture, if armed, then the swap.
  virtual bool PresentContext(unsigned id) = 0;
  virtual bool ResetWindow(void* window) = 0;
  virtual void OnInterfaceReady() = 0;
  virtual void UpdateContext(unsigned id) = 0;  // Locked.

  /// Reads a frame of that client size from the current context into the armed capture, and disarms it. For
  /// `PresentContext`, before it swaps. Without a loaded interface, or with an empty size, there is no frame.
  void CaptureFrame(unsigned width, unsigned height);

  /// The next context id; for the platform, once it has made a context.
  static unsigned TakeContextId();

 private:
  void ForEachStatesCache(Visitor visit, const void* context) override;
  /// Under the mutex.
  void ForgetContext(std::map<unsigned, GLContextInfo>::iterator entry);

  static GLContextMgr* s_inst;

  std::atomic<unsigned> main_context_ = 0;  ///< Set outside the mutex while the main context is made.
  std::map<unsigned, GLContextInfo> contexts_;
  std::mutex mutex_;
  std::shared_ptr<ICapture> capture_;
};

}  // namespace halvo::gl
