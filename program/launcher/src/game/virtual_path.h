// Paths on their way into a virtual file system.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace halvo::game {

/// `filesystem::MakeStandard`, or nothing when that fails.
std::optional<std::string> StandardForm(const char* path);

/// The standard form, or the path itself when it has none. `path` may point into `output`.
void MakeStandardPath(std::string& output, const char* path);

void UseForwardSlashes(std::string& path);

/// Cuts the extension off a package's file, which gives its loader's root. A path without a separator stays whole.
std::string PackageRoot(std::string_view package_path);

}  // namespace halvo::game
