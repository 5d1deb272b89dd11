/*
 * Reads one ebf dict from the input and passes it, or null when malformed, to `TreeText`.
 */
#include "../tests/byte_strings.h"
#include "../tests/tree_text.h"
#include "hvio3/ebf_reader.h"
#include "testkit/fuzz.h"

using namespace halvo::hvio3;

HALVO_FUZZ_TARGET(input) {
  MemoryStream stream = StreamOf(input);
  EbfStreamReader reader(stream);
  TreeText(reader, reader.ReadDict());
}
