// Virtual paths. Their standard form is "a\b\c": no empty, "." or ".." component, no forward slash, and none of tab,
// line feed, carriage return, the two quotation marks and the angle brackets. Case is kept. Stateless and thread-safe.
#pragma once

#include <string>
#include <utility>

#include "hvfilesystem/export.h"

namespace halvo::filesystem {

/// Whether `MakeStandard` would succeed.
HVFILESYSTEM_API bool IsValid(const std::string& path);
HVFILESYSTEM_API bool IsStandard(const std::string& path);

// These take both kinds of slash. They give {false, ""} for a refused character and a ".." above the path's start.

HVFILESYSTEM_API std::pair<bool, std::string> MakeStandard(const std::string& path);
HVFILESYSTEM_API std::pair<bool, std::string> MakeStandard(const std::string& base, const std::string& path);
/// The way from the directory `from` to `to`. A way that only climbs ends in a backslash.
HVFILESYSTEM_API std::pair<bool, std::string> MakeRelative(const std::string& from, const std::string& to);

// For these only the backslash separates.

HVFILESYSTEM_API std::string FileName(const std::string& path);
HVFILESYSTEM_API std::string FileNameWithoutExtension(const std::string& path);
/// With its dot.
HVFILESYSTEM_API std::string Extension(const std::string& path);
HVFILESYSTEM_API std::string ParentPath(const std::string& path);

}  // namespace halvo::filesystem
