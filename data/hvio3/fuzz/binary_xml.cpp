/*
 * Loads binary XML from the fuzz input and saves the document when that gives 0, so one input can
 * drive both directions.
 */
#include <string>

#include "hvio3/memory_stream.h"
#include "hvio3/xml_data.h"
#include "tagbin/format.h"
#include "testkit/fuzz.h"

HALVO_FUZZ_TARGET(input) {
  using namespace halvo;
  std::string file(input);
  if (!tagbin::IsBinaryXml(file)) return;  // Text goes to TinyXML-2.

  hvio3::MemoryStream in(file.data(), static_cast<int>(file.size()));
  hvio3::DynamicMemoryStream out;
  hvio3::XmlData document;
  if (document.Load(in) == 0) document.Save(out);
}
