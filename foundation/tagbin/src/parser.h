#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "bytes/reader.h"
#include "tagbin/decoder.h"

namespace halvo::tagbin {

/// Checks the buffer of a decoder and fills its tables.
class Parser {
 public:
  explicit Parser(TagbinDecoder& decoder) : decoder_(decoder), in_(bytes::AsBytes(decoder.buffer_)) {}

  /// The size of the document, which other bytes may follow. On failure the tables are left half filled.
  std::optional<std::size_t> Parse();

 private:
  std::optional<int> ReadCount(std::size_t least_item_size);
  std::optional<std::size_t> ReadIndex(std::size_t table_size);
  std::optional<std::size_t> ReadNameUse(const std::vector<const char*>& names);
  bool ReadNames(std::vector<const char*>& names);
  bool ReadNodes();
  bool SeekValues(std::uint64_t offset);
  bool ReadValues();
  bool SkipValue();
  char* Cursor() const { return decoder_.buffer_.data() + in_.Position(); }

  TagbinDecoder& decoder_;
  bytes::Reader in_;
  std::vector<const char*> element_names_;
  std::size_t name_bytes_used_ = 0;
};

}  // namespace halvo::tagbin
