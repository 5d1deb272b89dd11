#pragma once

#include <cstddef>
#include <stdexcept>

namespace halvo::image {

/// The entry of a table that an enumeration indexes. Throws std::out_of_range for a value without one.
template <class Names, class Enum>
const typename Names::value_type& NameOf(const Names& names, Enum value) {
  const auto index = static_cast<std::size_t>(value);
  if (index >= names.size()) throw std::out_of_range("bimap<>: invalid key");
  return names[index];
}

}  // namespace halvo::image
