#pragma once

#include <string>

#include "hvio/opener.h"

namespace halvo::filesystem {

/// The built-in or the registered opener of a tag. Logs a warning and gives null when there is none.
io::Opener* FindOpener(const std::string& tag);

}  // namespace halvo::filesystem
