// Contexts that the tests make for themselves: desktop OpenGL through GLX under an X server of the test's own, and
// OpenGL ES through the system's EGL without a surface. The window-system headers stay in contexts.cpp.
#pragma once

#include <memory>

#include "hvgl/interface.h"

namespace halvo::gl::testing {

class TestContext {
 public:
  virtual ~TestContext() = default;

  /// Binds the context to the calling thread, or releases the calling thread's context.
  virtual bool MakeCurrent(bool current) = 0;
  /// A context that shares objects with this one; null when the driver refuses.
  virtual std::unique_ptr<TestContext> CreateShared() = 0;
  virtual ProcAddressGetter Getter() const = 0;
};

/// Desktop OpenGL with a core profile of version 3.3, or a compatibility profile; null without a driver.
std::unique_ptr<TestContext> MakeDesktopContext(bool core);
/// OpenGL ES of that major version (2 or 3); null without a driver.
std::unique_ptr<TestContext> MakeESContext(int major);

}  // namespace halvo::gl::testing
