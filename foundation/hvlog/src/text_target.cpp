/*
 * Joins header, space, text and line end into one block, so that Put gets each line whole in a
 * single call.
 */
#include "text_target.h"

#include <algorithm>
#include <string>

namespace halvo::log {

void TextTarget::Write(unsigned, int, const char* header, const char* text) {
  const std::string_view pieces[] = {header, " ", text, GetNewLine()};
  std::size_t size = 0;
  for (const std::string_view piece : pieces) size += piece.size();

  char short_line[1024];
  // A line of exactly 1024 bytes still fits the stack buffer; 1025 takes the heap.
  std::string long_line(size > sizeof short_line ? size : 0, '\0');
  char* const line = long_line.empty() ? short_line : long_line.data();
  char* end = line;
  for (const std::string_view piece : pieces) end = std::copy(piece.begin(), piece.end(), end);
  Put({line, size});
}

}  // namespace halvo::log
