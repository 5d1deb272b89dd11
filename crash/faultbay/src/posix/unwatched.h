#pragma once

// What runs before a thread sanitizer has set a thread, or itself, up must not be watched by it. Both compilers take
// this spelling; each takes only its own of the standard attribute's.
#define HALVO_UNWATCHED_BY_THREAD_SANITIZER __attribute__((no_sanitize("thread")))
