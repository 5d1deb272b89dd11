// Tests of what is done to files beneath a root, both ways that the platform layer resolves a path there.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/beneath.h"

namespace halvo::testkit {

/// Makes `parent`/`name` a folder that every user may write into, as a folder that another user shares, and lets
/// others only pass through `parent`; gives its path. What a second user plants there is the test's.
inline std::string SharedFolder(const std::filesystem::path& parent, const std::string& name) {
  namespace fs = std::filesystem;
  fs::permissions(parent, fs::perms::owner_all | fs::perms::others_exec);
  fs::create_directories(parent / name);
  fs::permissions(parent / name, fs::perms::all);
  return parent / name;
}

/// Runs `body` where the kernel resolves each path beneath a root, then where the platform layer walks it a part at
/// a time, as on a kernel without that; the second run is left out after a fatal failure. The kernel's resolution
/// is allowed again at the end.
inline void ByKernelAndWalked(const std::function<void()>& body) {
  const struct KernelAllowedAtTheEnd {
    ~KernelAllowedAtTheEnd() { platform::AllowKernelResolution(true); }
  } kernel_allowed_at_the_end;
  for (const bool by_kernel : {true, false}) {
    SCOPED_TRACE(by_kernel ? "resolved by the kernel" : "walked");
    platform::AllowKernelResolution(by_kernel);
    body();
    if (testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace halvo::testkit
