#include "hvio3/ujson.h"

#include <cstdint>
#include <cstdlib>

#include "testkit/fuzz.h"

HALVO_FUZZ_TARGET(input) {
  using namespace halvo::ujson;
  if (input.empty()) return;
  const parse_result first = parse(input.data(), input.size());

  // Even the part that a bad text leaves is a tree whose text parses back to it.
  const auto variant = static_cast<std::int32_t>(input.size());
  const std::string text = to_string(first.root, {.indent = variant % 2, .encoding = variant / 2 % 2});
  const parse_result second = parse(text.data(), text.size());
  if (second.error != none || second.root != first.root) std::abort();

  to_string(first.root, {.indent = 0, .max_decimals = variant});
}
