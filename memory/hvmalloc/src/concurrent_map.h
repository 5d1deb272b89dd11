#pragma once

#include <tbb/concurrent_hash_map.h>

#include <memory>

namespace halvo::hvmalloc {

/// With the standard allocator, so that the sanitizers see the nodes come and go.
template <class Key, class Value>
using ConcurrentMap =
    tbb::concurrent_hash_map<Key, Value, tbb::tbb_hash_compare<Key>, std::allocator<std::pair<const Key, Value>>>;

}  // namespace halvo::hvmalloc
