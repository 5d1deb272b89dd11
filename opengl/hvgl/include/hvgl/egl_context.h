// OpenGL ES through the system's EGL: a window surface on the configured window, or a 1 x 1 pbuffer for a context
// that shares another's objects.
#pragma once

#include <cstdint>

#include "hvgl/context.h"

namespace halvo::gl {

/// Not thread-safe: the manager calls it under its lock, or on the thread that creates the main context. The EGL
/// handles are kept as untyped pointers, which is what they are.
class HVGL_API HVEGLContext final : public GLContext {
 public:
  ~HVEGLContext() override;

  /// Opens the display of `dc`, chooses a config from `config` (relaxing it until one exists), makes the context and
  /// its window surface; writes what it obtained back into `config`. Refused on a context that was made already.
  bool Init(void* dc, GLContextConfig* config);

  bool IsValid() override { return context_created_; }
  bool Swap() override;
  /// Draws to a 1 x 1 pbuffer: it cannot swap, move to a window or report a size, and leaves the display open.
  std::shared_ptr<GLContext> CreateShared() override;
  bool MakeCurrent(bool current, void* dc) override;
  ProcAddressGetter GetProcAddressFunc() override;
  /// Makes the window surface anew on `window`; a null window leaves none.
  bool ResetWindow(void* window) override;
  bool SetBackBufferSize(unsigned width, unsigned height) override;
  void GetBackBufferSize(unsigned* width, unsigned* height) override;
  void EnableDebugOutput() override;
  void ResetSurface() override;
  void* AttachDC(void*) override { return nullptr; }
  void DetachDC(void*, void*) override {}

 private:
  // The steps of Init, in their order.
  bool OpenDisplay(void* dc, bool dump_configs, const char*& extensions);
  bool ChooseConfig(const GLContextConfig& config, bool nonlinear_depth);
  void ReportConfig(GLContextConfig& config, bool nonlinear_depth);
  bool CreateContext(GLContextConfig& config, bool debug_contexts);

  bool context_created_ = false;
  bool initialised_ = false;
  bool debug_ = false;
  void* display_ = nullptr;
  void* context_ = nullptr;
  void* config_ = nullptr;
  std::int32_t native_visual_id_ = 0;
  std::int32_t swap_interval_ = 0;
  void* window_ = nullptr;
  void* surface_ = nullptr;
  std::uint32_t version_ = 0;
};

}  // namespace halvo::gl
