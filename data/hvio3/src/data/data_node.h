// What the opaque pointers of the binary data and JSON trees point at.
#pragma once

#include "hvio3/counted_block.h"
#include "hvio3/data.h"

namespace halvo::hvio3 {

struct DataNode;
using NodeBlock = CountedBlock<DataNode>;

// One value of a tree. It owns nothing: strings and item blocks belong to the arena that the tree
// was built in.
struct DataNode {
  // A `kStringIndex` is a string that the tree holds as a number, to be looked up in a string
  // table.
  enum class Type : std::uint8_t { kNull, kBool, kSigned, kUnsigned, kDouble, kString, kStringIndex, kDict, kList };

  // Tells which union member may be read. There is no default, so a plain `DataNode` is
  // uninitialised.
  Type type;
  std::uint32_t key;  ///< A dict item's key, or a list item's index.
  union {
    bool boolean;
    std::int64_t signed_integer;
    std::uint64_t unsigned_integer;
    double real;
    const BinaryStringData* string;
    std::uint64_t string_index;
    const NodeBlock* items;
  };

  // The factories leave the key 0; whoever reads the container sets it once the value is in place.
  static DataNode Null() { return {.type = Type::kNull, .key = 0, .items = nullptr}; }
  static DataNode Bool(bool value) { return {.type = Type::kBool, .key = 0, .boolean = value}; }
  static DataNode Signed(std::int64_t value) { return {.type = Type::kSigned, .key = 0, .signed_integer = value}; }
  static DataNode Unsigned(std::uint64_t value) {
    return {.type = Type::kUnsigned, .key = 0, .unsigned_integer = value};
  }
  static DataNode Double(double value) { return {.type = Type::kDouble, .key = 0, .real = value}; }
  static DataNode String(const BinaryStringData* value) { return {.type = Type::kString, .key = 0, .string = value}; }
  static DataNode StringIndex(std::uint64_t value) {
    return {.type = Type::kStringIndex, .key = 0, .string_index = value};
  }
  static DataNode Dict(const NodeBlock* value) { return {.type = Type::kDict, .key = 0, .items = value}; }
  static DataNode List(const NodeBlock* value) { return {.type = Type::kList, .key = 0, .items = value}; }
};

// The handle types are just names for these pointers, so a handle must come from here before
// AsNode may cast it back.
inline const IVariantData* AsHandle(const DataNode* node) { return reinterpret_cast<const IVariantData*>(node); }
inline const DataNode& AsNode(const IVariantData* node) { return *reinterpret_cast<const DataNode*>(node); }
// Lists and dicts share one block type. Like AsNode, these dereference, so callers rule out null
// first.
inline const NodeBlock& AsBlock(const IListData* list) { return *reinterpret_cast<const NodeBlock*>(list); }
inline const NodeBlock& AsBlock(const IDictData* dict) { return *reinterpret_cast<const NodeBlock*>(dict); }

/// The end of every lookup: hands the node out, if one was found.
inline bool HandOut(const DataNode* node, IDataReader* reader, VariantData& item) {
  // `item` keeps its old value when there is no node.
  if (node) item = VariantData(AsHandle(node), reader);
  return node != nullptr;
}

}  // namespace halvo::hvio3
