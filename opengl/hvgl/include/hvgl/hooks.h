// Optional interception of the bind and delete calls of the entry-point table, which keeps each context's
// GLStatesCache up to date and drops buffer binds that would change nothing.
//
// Installing and removing swap table entries without synchronisation: no other thread may call GL meanwhile. The
// hooks themselves run on any thread, each against its own current context's cache, and take no lock except where a
// deletion reaches the caches of every context.
#pragma once

#include "hvgl/export.h"

namespace halvo::gl {

/// Logs every hooked call, with its enum names, on the layer's channel. Any thread.
HVGL_API void EnableHookLog(bool on);

/// Installing reads the calling thread's context's bindings back first, then replaces each hooked entry that the
/// table holds; while the table holds none of them (no interface loaded yet), nothing is installed and
/// `IsHookBindAPIEnable` stays false. Removing puts the replaced entry points back where the table still holds the
/// hooks. Asking for the state that is installed already does nothing. While the calling thread has another native
/// context current than the one its cache belongs to (made current without the manager), the hooks pass every call
/// on and leave the cache alone.
HVGL_API void HookBindAPI(bool on);

}  // namespace halvo::gl
