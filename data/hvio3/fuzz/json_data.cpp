/*
 * Loads the input as JSON and passes the root to `TreeText` only when loading succeeds.
 */
#include "hvio3/json_data_loader.h"

#include "../tests/byte_strings.h"
#include "../tests/tree_text.h"
#include "testkit/fuzz.h"

using namespace halvo::hvio3;

HALVO_FUZZ_TARGET(input) {
  MemoryStream stream = StreamOf(input);
  JsonDataLoader loader;
  if (loader.Load(stream)) TreeText(loader.GetRoot());
}
