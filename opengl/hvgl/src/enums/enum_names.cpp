/*
 * Turns a numeric enumerant into its name text by binary search over the generated table, and
 * returns null for a value not listed.
 */
#include "hvgl/enum_names.h"

#include <algorithm>

#include "enums/enum_table.h"

namespace halvo::gl {

const char* ToEnumString(unsigned value) {
  const auto& table = enums::kTable;
  const auto found =
      std::lower_bound(table.begin(), table.end(), value,
                       [](const enums::EnumName& entry, unsigned wanted) { return entry.value < wanted; });
  return found != table.end() && found->value == value ? found->names : nullptr;
}

}  // namespace halvo::gl
