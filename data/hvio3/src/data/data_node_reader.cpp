/*
 * Answers type queries, conversions and list access for trees of DataNode. A handle is cast back
 * to its node, whose type picks the union member to convert; a type that does not fit gives false.
 * Lists and dicts are handed out as a pointer to their item block together with this reader, which
 * then serves the lookups in them.
 */
#include "hvio3/data_node_reader.h"

#include "data/data_node.h"
#include "data/truncation.h"
#include "hvio3/path.h"

namespace halvo::hvio3 {
namespace {

using Type = DataNode::Type;

// Switches on the stored type, not the wanted one, so that the conversion starts from the union
// member that was written. Bools and strings are refused.
template <class T>
bool ReadNumber(const IVariantData* handle, T& value) {
  switch (const DataNode& node = AsNode(handle); node.type) {
    case Type::kSigned: return ConvertNumber(node.signed_integer, value);
    case Type::kUnsigned: return ConvertNumber(node.unsigned_integer, value);
    case Type::kDouble: return ConvertNumber(node.real, value);
    default: return false;
  }
}

}  // namespace

VariantDataType DataNodeReader::GetType(const IVariantData* node) {
  // A null handle counts as a null node, and both give `kNone`.
  switch (node ? AsNode(node).type : Type::kNull) {
    case Type::kBool: return VariantDataType::kBool;
    case Type::kSigned:
    case Type::kUnsigned:
    case Type::kDouble: return VariantDataType::kNumber;
    case Type::kString:
    case Type::kStringIndex: return VariantDataType::kString;
    case Type::kDict: return VariantDataType::kDict;
    case Type::kList: return VariantDataType::kList;
    default: return VariantDataType::kNone;
  }
}

// Integers may convert to a bool, but a double may not, unlike in ReadNumber.
bool DataNodeReader::ReadBool(const IVariantData* handle, bool& value) {
  switch (const DataNode& node = AsNode(handle); node.type) {
    case Type::kBool: return ConvertNumber(node.boolean, value);
    case Type::kSigned: return ConvertNumber(node.signed_integer, value);
    case Type::kUnsigned: return ConvertNumber(node.unsigned_integer, value);
    default: return false;
  }
}

bool DataNodeReader::ReadInt32(const IVariantData* node, std::int32_t& value) { return ReadNumber(node, value); }
bool DataNodeReader::ReadUInt32(const IVariantData* node, std::uint32_t& value) { return ReadNumber(node, value); }
bool DataNodeReader::ReadInt64(const IVariantData* node, std::int64_t& value) { return ReadNumber(node, value); }
bool DataNodeReader::ReadUInt64(const IVariantData* node, std::uint64_t& value) { return ReadNumber(node, value); }
bool DataNodeReader::ReadFloat(const IVariantData* node, float& value) { return ReadNumber(node, value); }
bool DataNodeReader::ReadDouble(const IVariantData* node, double& value) { return ReadNumber(node, value); }

bool DataNodeReader::ReadString(const IVariantData* node, std::wstring& utf16) {
  std::string utf8;
  // Going through the UTF-8 overload keeps one rule for what counts as a string, and leaves
  // `utf16` untouched on failure.
  if (!ReadString(node, utf8)) return false;
  utf16 = ToUtf16(utf8.data(), utf8.size());
  return true;
}

bool DataNodeReader::ReadString(const IVariantData* node, std::string& utf8) {
  // A `kStringIndex` is refused although GetType calls it a string: there is no table here to
  // resolve it with.
  if (AsNode(node).type != Type::kString) return false;
  utf8 = AsNode(node).string->Text();
  return true;
}

bool DataNodeReader::ReadList(const IVariantData* node, ListData& list) {
  if (!CheckList(node)) return false;
  // The list refers to the node's block without copying it, so it must not outlive the tree.
  list = ListData(reinterpret_cast<const IListData*>(AsNode(node).items), this);
  return true;
}

bool DataNodeReader::ReadDict(const IVariantData* node, DictData& dict) {
  if (!CheckDict(node)) return false;
  dict = DictData(reinterpret_cast<const IDictData*>(AsNode(node).items), this);
  return true;
}

// Dereferences the list, which must not be null, whereas GetListItem accepts null and gives false.
std::uint64_t DataNodeReader::GetListSize(const IListData* list) { return AsBlock(list).count; }

bool DataNodeReader::GetListItem(const IListData* list, VariantData& item, std::uint64_t index) {
  return list && HandOut(AsBlock(list).At(index), this, item);
}

}  // namespace halvo::hvio3
