// The plug-in that hands the launcher's interpreter API to the Qt bindings. Load it with
// `IPython::LoadPlugin("hvqt.dll")`. Both entry points are also exported under their plain names. What they give
// belongs to the plug-in and lives as long as it is loaded; neither fails. `GetIntf` may be called from any thread;
// `init_plugin` stores the getter without a lock, so it runs before any other thread uses the bindings.
#pragma once

#include "hvqt/export.h"
#include "launcher/plugin.h"

namespace halvo::hvqt {

/// A module that accepts every step and does nothing.
HVQT_API IModule* GetIntf();

/// Passes the getter on, and gives callbacks that do nothing.
HVQT_API plugin_api* init_plugin(ApiGetter get_api);

}  // namespace halvo::hvqt
