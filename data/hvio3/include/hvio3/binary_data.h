// The engine's tagged binary data file as a data tree. docs/data-formats.md describes the format.
#pragma once

#include <memory>

#include "hvio3/counted_block.h"
#include "hvio3/data_node_reader.h"
#include "hvio3/stream.h"

namespace halvo::hvio3 {

class BlockArena;

/// A dict's keys are numbers: indices into the file's string table, or hashes. Only the file's writer knows which, so
/// the caller chooses the lookup. Lookups by name and by position see only the items whose key is in the table.
class HVIO3_API BinaryDataReader final : public DataNodeReader {
 public:
  /// Borrows the table. An entry may be null.
  void SetStringTable(const BinaryStringData* const* strings, unsigned count) { table_ = {strings, count}; }

  bool GetDictItemByHash(const IDictData* dict, VariantData& item, unsigned hash);

  using DataNodeReader::ReadString;

  /// False also for a reference to a string that the table lacks, although `CheckString` accepts it.
  bool ReadString(const IVariantData* node, std::string& utf8) override;

  /// The first item with a name that stands at `index` or later.
  bool GetDictItem(const IDictData* dict, std::string& key, VariantData& item, int index) override;
  bool GetDictItem(const IDictData* dict, VariantData& item, const char* name) override;
  std::uint64_t GetDictSize(const IDictData* dict) override;

 private:
  const BinaryStringData* TableEntry(std::uint64_t index) const {
    return index < table_.size() ? table_[index] : nullptr;
  }

  std::span<const BinaryStringData* const> table_;
};

/// Loads one file at a time and owns its tree. A load ends the handles of the one before, and leaves the loader empty
/// when it fails. Not thread-safe while it loads.
class HVIO3_API BinaryData {
 public:
  BinaryData();
  ~BinaryData();

  /// Reads from the stream's position, and leaves the stream just after the data.
  bool Load(Stream& stream);

  /// The path may name a device.
  bool LoadFromFile(const char* path);

  VariantData GetRoot() { return {root_, &reader_}; }

 private:
  void Clear();

  const IVariantData* root_ = nullptr;
  BinaryDataReader reader_;
  std::unique_ptr<BlockArena> arena_;
};

}  // namespace halvo::hvio3
