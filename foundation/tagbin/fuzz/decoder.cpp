#include "tagbin/decoder.h"

#include <cstdint>
#include <cstdlib>

#include "testkit/fuzz.h"

namespace {

using halvo::tagbin::TagbinElement;

void ReadEveryWay(const TagbinElement& value) {
  std::int32_t narrow;
  std::uint64_t wide;
  float floats[4];
  std::size_t count;
  value.ToInt(narrow);
  value.ToUint64(wide);
  value.ToFloatArray(floats, count);
  value.Overwrite(std::int64_t{-1});
}

}  // namespace

HALVO_FUZZ_TARGET(input) {
  halvo::tagbin::TagbinDecoder decoder;
  if (!decoder.ReadFromBuffer(input.data(), input.size()) || decoder.Nodes().empty()) return;

  for (const auto& node : decoder.Nodes()) {
    ReadEveryWay(node.Text());
    for (const TagbinElement& attribute : node.Attributes()) ReadEveryWay(attribute);
  }
  std::string text;
  decoder.dfs(decoder.GetNodeByIndex(0), text, 0);
  if (!decoder.Read(std::string(decoder.Bytes()))) std::abort();
}
