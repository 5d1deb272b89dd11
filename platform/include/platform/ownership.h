// Whether a file or a folder can hold only what the user, or someone that the user trusts, put there. Each call looks
// through descriptors, one component at a time, so that nothing can be swapped in while it looks; the reasons are in
// the host's words and name the path.
#pragma once

#include <optional>
#include <string>

#include "platform/export.h"

namespace halvo::platform {

/// Why the directory at `folder` is not the user's own: a link, something else than a directory, one of another
/// user, or one that another user may write into. Nothing when it is the user's own.
PLATFORM_API std::optional<std::string> WhyNotOwnFolder(const wchar_t* folder);

/// Why what lies at `relative` below the folder `top` (a file, a folder, or a link to one) could hold what a user
/// other than the user, root or the owner of `top` put there. Each entry on the way, links and their targets
/// included, must belong to one of those three, and sit in a folder that no other user may write into, or in a
/// sticky one, where nobody else can remove or rename it; the last one must not be writable by another user either.
/// Nothing when that holds; a missing entry gives its reason too.
PLATFORM_API std::optional<std::string> WhyOthersCouldHaveMade(const wchar_t* top, const wchar_t* relative);

}  // namespace halvo::platform
