#pragma once

#include "hvmalloc/mem_tag.h"

namespace halvo::hvmalloc {

/// A value outside the enumeration has a placeholder for a name, and is its own group.
const char* GetMemTagName(MemTag tag);
MemTag GetMemTagGroup(MemTag tag);

/// -1 when no tag has that name.
int FindMemTagByName(const char* name);

}  // namespace halvo::hvmalloc
