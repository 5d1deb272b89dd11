/*
 * Loads the fuzzer's bytes as binary XML and saves what was loaded, so that reader and writer both
 * run.
 */
#include <cstdint>
#include <string>

#include "hvio3/memory_stream.h"
#include "hvio3/xml_data.h"
#include "tagbin/format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halvo;
  // A copy, because a fuzz target must not change its input.
  std::string file(data, data + size);
  if (!tagbin::IsBinaryXml(file)) return 0;  // Text goes to TinyXML-2.

  hvio3::MemoryStream in(file.data(), static_cast<int>(size));
  hvio3::DynamicMemoryStream out;
  hvio3::XmlData document;
  if (document.Load(in) == 0) document.Save(out);
  return 0;
}
