/*
 * Reads the fuzzer's bytes as an EBF dictionary and turns the result into text.
 */
#include "../tests/byte_strings.h"
#include "../tests/tree_text.h"
#include "hvio3/ebf_reader.h"

using namespace halvo::hvio3;

extern "C" int LLVMFuzzerTestOneInput(const char* data, std::size_t size) {
  MemoryStream stream = StreamOf({data, size});
  EbfStreamReader reader(stream);
  TreeText(reader, reader.ReadDict());
  return 0;
}
