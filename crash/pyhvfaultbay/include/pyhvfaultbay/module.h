// The Python module over hvfaultbay. The host makes it once the interpreter runs.
#pragma once

#include "pyhvfaultbay/export.h"

/// Puts the module into sys.modules: as "halvo.faultbay" when `as_submodule` is set and the package "halvo" can be
/// imported, or else as "faultbay". Call it with the interpreter lock held. A failure leaves Python's error set.
PYHVFAULTBAY_API void InitPyHVFaultBay(bool as_submodule);

/// For the host to call once a frame, on any thread; it counts the frame and needs no interpreter lock.
PYHVFAULTBAY_API void UpdatePyHVFaultBay();

/// The module lives as long as the interpreter, so there is nothing to undo.
PYHVFAULTBAY_API void DeinitPyHVFaultBay();
