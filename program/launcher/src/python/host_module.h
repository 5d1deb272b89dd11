#pragma once

#include "basekit/module.h"

namespace halvo::python {

/// The entry point of the built-in library "python.dll", whose module offers the script host as "python".
IModule* GetIntf();

}  // namespace halvo::python
