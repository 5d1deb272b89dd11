// Contexts that the tests make for themselves: desktop OpenGL through GLX under an X server of the test's own, and
// OpenGL ES through the system's EGL without a surface. The window-system headers stay in contexts.cpp.
#pragma once

#include <memory>

#include "hvgl/interface.h"
#include "hvgl/states_cache.h"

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

/// Starts the X server that every window and GLX context of the process uses, once: the window layer keeps its
/// connection to the first display for the life of the process.
void StartDisplay();

/// Puts a directory of the test's caches in place while it lives, and the one before back after it: the context
/// manager registers itself once, for the life of the process.
class ScopedDirectory {
 public:
  explicit ScopedDirectory(StatesCacheDirectory* directory) : previous_(SetStatesCacheDirectory(directory)) {}
  ~ScopedDirectory() { SetStatesCacheDirectory(previous_); }
  ScopedDirectory(const ScopedDirectory&) = delete;
  ScopedDirectory& operator=(const ScopedDirectory&) = delete;

 private:
  StatesCacheDirectory* const previous_;
};

/// Desktop OpenGL with a core profile of version 3.3, or a compatibility profile; null without a driver.
std::unique_ptr<TestContext> MakeDesktopContext(bool core);
/// OpenGL ES of that major version (2 or 3); null without a driver.
std::unique_ptr<TestContext> MakeESContext(int major);

}  // namespace halvo::gl::testing
