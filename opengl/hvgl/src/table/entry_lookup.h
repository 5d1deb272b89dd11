// The entries of the table by their GL names, for the code that fills them one at a time.
#pragma once

#include <string_view>

#include "table/entry_table.h"

namespace halvo::gl::table {

/// The entry of that full name ("glBindBuffer"), or null. Logs an error for a name that the table lacks.
const EntrySlot* Find(std::string_view gl_name);

/// The address that the entry holds.
void* Load(const EntrySlot& slot);

}  // namespace halvo::gl::table
