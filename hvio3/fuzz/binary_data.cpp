/*
 * Loads the fuzzer's bytes as binary data and, if that works, turns the tree into text.
 */
#include "hvio3/binary_data.h"

#include "../tests/byte_strings.h"
#include "../tests/tree_text.h"

using namespace halvo::hvio3;

extern "C" int LLVMFuzzerTestOneInput(const char* data, std::size_t size) {
  MemoryStream stream = StreamOf({data, size});
  BinaryData loader;
  if (loader.Load(stream)) TreeText(loader.GetRoot());
  return 0;
}
