#pragma once

#include "binding/handles.h"

namespace halvo::python {

/// A new "C_debug.logoutput": a stream that logs each complete line on the channel SCRIPT. Empty on failure.
binding::Ref MakeLogOutput();

/// Logs the partial last line of a "C_debug.logoutput", which no line feed will end any more. Any other stream is left
/// alone. The caller holds the interpreter lock.
void EndLogOutput(PyObject* stream);

}  // namespace halvo::python
