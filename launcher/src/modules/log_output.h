#pragma once

#include "binding/handles.h"

namespace halvo::python {

/// A new "C_debug.logoutput": a stream that logs each complete line on the channel SCRIPT. Empty on failure.
binding::Ref MakeLogOutput();

}  // namespace halvo::python
