// Desktop OpenGL through WGL: a pixel format on the window's device context and a rendering context for it.
#pragma once

#include "hvgl/context.h"
#include "platform/wgl.h"

namespace halvo::gl {

/// Not thread-safe: the manager calls it under its lock, or on the thread that creates the main context.
class HVGL_API WGLContext final : public GLContext {
 public:
  ~WGLContext() override;

  /// Chooses and sets the pixel format on `dc` and creates the context; writes what it obtained back into `config`.
  /// Refused on a context that was made already.
  bool Init(HDC dc, GLContextConfig* config);

  bool IsValid() override { return valid_; }
  bool Swap() override;
  /// Never valid: it cannot swap, and takes no swap interval.
  std::shared_ptr<GLContext> CreateShared() override;
  bool MakeCurrent(bool current, void* dc) override;
  ProcAddressGetter GetProcAddressFunc() override;
  bool ResetWindow(void* window) override;
  bool SetBackBufferSize(unsigned width, unsigned height) override;
  void GetBackBufferSize(unsigned* width, unsigned* height) override;
  void EnableDebugOutput() override;
  void ResetSurface() override {}
  void* AttachDC(void* dc) override;
  void DetachDC(void*, void*) override {}
  bool SetVSync(bool on) override;

 private:
  // The steps of Init, in their order.
  bool LoadExtensions(const GLContextConfig& config, bool& profiles);
  bool SetWindowPixelFormat(GLContextConfig* config);
  void CreateContext(const GLContextConfig& config, bool& profiles);
  void ReportObtained(GLContextConfig& config, bool profiles) const;

  bool ChooseFormatWithSamples(GLContextConfig* config);

  bool valid_ = false;
  bool created_ = false;
  HDC dc_ = nullptr;
  HDC current_dc_ = nullptr;
  HGLRC context_ = nullptr;
  int pixel_format_ = 0;
  PIXELFORMATDESCRIPTOR descriptor_{};
  bool debug_context_ = false;
  int swap_interval_ = 0;
};

}  // namespace halvo::gl
