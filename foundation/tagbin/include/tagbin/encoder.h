#pragma once

#include <tinyxml2.h>

#include <cstdint>
#include <vector>

namespace halvo::tagbin {

/// Makes binary XML of a text document.
///
/// An attribute gets a number or bool type only when decoding restores its exact text; everything else is a string.
/// The format has room for one text an element, which is the text before its first child element. Text after that,
/// comments and declarations are left out. It has no state, so any thread may use it.
class TagbinEncoder {
 public:
  /// Replaces the contents of `bytes` with the document's first element and gives their size. Gives 0, and no bytes,
  /// when there is no element or the tree is deeper than `kMaxDepth`.
  std::int64_t Convert(const tinyxml2::XMLDocument* document, std::vector<char>& bytes) const;
};

}  // namespace halvo::tagbin
