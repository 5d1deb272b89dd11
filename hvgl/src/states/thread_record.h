// The context that is current on the calling thread, which every hook asks for.
#pragma once

namespace halvo::gl {

struct GLStatesCache;

namespace internal {

struct ThreadRecord {
  unsigned id = 0;
  GLStatesCache* cache = nullptr;
};

/// In the static thread-local block, so that a hook reaches it without a call. That block has room for a record this
/// small also when the library is loaded late.
extern thread_local ThreadRecord current_thread __attribute__((tls_model("initial-exec")));

}  // namespace internal
}  // namespace halvo::gl
