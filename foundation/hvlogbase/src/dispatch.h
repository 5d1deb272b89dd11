#pragma once

#include "hvlogbase/target.h"

namespace halvo::log {

/// Hand a text to every enabled target, in slot order.
void DispatchToTargets(LineKind kind, int level, const char* header, const char* text);
void DispatchRawToTargets(LineKind kind, int level, const char* text);

}  // namespace halvo::log
