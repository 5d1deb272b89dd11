#pragma once

#include "hvio/log_channel.h"
#include "hvio/opener.h"
#include "hvlogbase/log.h"

namespace halvo::filesystem {

/// For messages: the tag of the opener that an input came from.
inline const char* OpenerTagOf(io::Input& input) { return input.Owner() ? input.Owner()->Tag().c_str() : ""; }

}  // namespace halvo::filesystem
