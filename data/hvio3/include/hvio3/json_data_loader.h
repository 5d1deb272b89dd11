// JSON text as a data tree.
#pragma once

#include <memory>
#include <string_view>

#include "hvio3/data_node_reader.h"
#include "hvio3/stream.h"

namespace halvo::hvio3 {

class BlockArena;

/// An object keeps all its members in the order of the text, even those whose names repeat.
class HVIO3_API JsonDataReader final : public DataNodeReader {
 public:
  bool GetDictItem(const IDictData* dict, std::string& key, VariantData& item, int index) override;
  bool GetDictItem(const IDictData* dict, VariantData& item, const char* name) override;
  std::uint64_t GetDictSize(const IDictData* dict) override;
};

/// Loads one text at a time and owns its tree; the text itself is not kept. A load ends the handles of the one before,
/// and leaves the loader empty when it fails. Not thread-safe while it loads.
///
/// The text is strict JSON in UTF-8, without a byte-order mark, and ends at a zero byte. Integers are kept exactly, so
/// one beyond 64 bits fails the load. Integers that a double can hold are stored as doubles, and do not read as bools.
class HVIO3_API JsonDataLoader {
 public:
  JsonDataLoader();
  ~JsonDataLoader();

  /// Takes the stream's whole length, so it fails unless the stream stands at its start.
  bool Load(Stream& stream);

  /// The path may name a device.
  bool LoadFromFile(std::string_view path);

  /// A length of 0 means that the text has a terminator.
  bool LoadFromString(const char* text, std::uint64_t length);

  VariantData GetRoot() { return {root_, &reader_}; }

 private:
  void Clear();
  bool Parse(std::string_view text);

  const IVariantData* root_ = nullptr;
  JsonDataReader reader_;
  std::unique_ptr<BlockArena> arena_;
};

}  // namespace halvo::hvio3
