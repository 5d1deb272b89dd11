// The key text of every tag that has been pushed, such as "Render##T" or "Texture##F##17Detail". Thread-safe.
#pragma once

#include <cstdint>
#include <string>

namespace halvo::hvmalloc {

using TagHash = std::uint32_t;

/// The tag of an empty stack.
TagHash UntaggedHash();

/// Of two keys with the same hash, the first stays.
TagHash RegisterTagKey(const std::string& key);

/// "UnTagged" for a hash that no key has.
std::string TagKey(TagHash tag);

}  // namespace halvo::hvmalloc
