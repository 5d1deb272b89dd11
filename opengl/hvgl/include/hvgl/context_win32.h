// The context manager of Windows: the device contexts of the main window and of windows attached to it, and the WGL
// or EGL context of each id.
#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "hvgl/context.h"
#include "platform/window.h"

namespace halvo::gl {

/// `GLContextMgr::Init` makes the one instance. The attached windows and the main window belong to the thread that
/// drives the manager; the context map has a lock of its own, since presenting and creating run outside the manager's.
class HVGL_API GLContextMgrWin32 final : public GLContextMgr {
 public:
  GLContextMgrWin32() = default;
  ~GLContextMgrWin32() override;

  void* AttachWindow(void* window) override;
  void DetachWindow(void* window, void* argument) override;
  bool SetVSync(bool on) override;
  ProcAddressGetter GetProcAddressFunc() override;
  void GetClientSize(unsigned* width, unsigned* height) override;
  bool SetBufferSize(unsigned width, unsigned height) override;

 protected:
  unsigned CreateMainContext(GLContextConfig* config, GLStatesCache* states) override;
  unsigned CreateSharedContext(unsigned source, GLContextConfig* config, GLStatesCache* states) override;
  bool MakeContextCurrent(unsigned id, void* dc) override;
  bool DestroyContext(unsigned id) override;
  bool PresentContext(unsigned id) override;
  bool ResetWindow(void* window) override;
  void OnInterfaceReady() override;
  void UpdateContext(unsigned) override {}

 private:
  std::shared_ptr<GLContext> Find(unsigned id);
  std::shared_ptr<GLContext> MainContextObject();

  HWND main_window_ = nullptr;
  HDC main_dc_ = nullptr;
  std::mutex platform_mutex_;
  std::map<unsigned, std::shared_ptr<GLContext>> platform_contexts_;  ///< Under `platform_mutex_`.
  ProcAddressGetter lookup_ = nullptr;
  std::map<HWND, HDC> attached_windows_;
};

}  // namespace halvo::gl
