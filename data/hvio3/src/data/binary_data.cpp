/*
 * Loads a tagged binary tree into memory and answers lookups in it. Load drops the previous tree,
 * lets the Decoder build the nodes recursively in the arena, then picks the string table and the
 * root out of the top dict. Nodes, strings and table all lie in that arena, so handles given out
 * hold until the next Load or Clear. The reader needs the table because dict keys and indexed
 * strings are looked up in it by number.
 */
#include "hvio3/binary_data.h"

#include "data/data_node.h"
#include "data/tagged_fields.h"
#include "hvio3/file_stream.h"
#include "hvio3/limits.h"

namespace halvo::hvio3 {
namespace {

using Type = DataNode::Type;

/// The keys of the file's top dict.
constexpr std::uint32_t kStringTableKey = 0;
constexpr std::uint32_t kRootKey = 1;

/// The top two bits of a tag.
enum class Form { kLong, kShortString, kSmallInteger, kShortDict };

/// The low four bits of a long tag. The two bits above them are a `Width`.
enum class Kind { kConstant = 0, kSigned, kUnsigned, kFloat, kString, kList = 8, kDict, kStringIndex };

// Constants share kind 0, and the two width bits tell them apart: 1 is null, 2 is false, 3 is
// true. Tag 0x00 is malformed.
constexpr std::uint8_t kNullTag = 0x10;
constexpr std::uint8_t kFalseTag = 0x20;
constexpr std::uint8_t kTrueTag = 0x30;

/// Every step gives false for malformed data. `depth` counts the containers around a value.
class Decoder {
 public:
  // `possible_items_` is computed from `in_`, so it must stay declared after it.
  Decoder(Stream& stream, BlockArena& arena) : in_(stream), arena_(arena), possible_items_(in_.Remaining()) {}

  bool ReadValue(DataNode& node, int depth) {
    const auto tag = in_.Read<std::uint8_t>();
    if (!tag) return false;
    const std::uint8_t immediate = *tag & kImmediateMask;
    // Tag 0x83 has the top bits 10, a small integer, and the immediate 3, which decodes to -2. Tag
    // 0x45 is a string of 5 bytes.
    switch (static_cast<Form>(*tag >> 6)) {
      case Form::kShortString: return ReadString(node, immediate);
      case Form::kSmallInteger: return Set(node, DataNode::Signed(DecodeZigzag(immediate)));
      case Form::kShortDict: return ReadDict(node, immediate, depth);
      default: return ReadLongValue(node, *tag, depth);
    }
  }

 private:
  static bool Set(DataNode& node, const DataNode& value) {
    node = value;
    return true;
  }

  static bool SetConstant(DataNode& node, std::uint8_t tag) {
    if (tag == kNullTag) return Set(node, DataNode::Null());
    return (tag == kFalseTag || tag == kTrueTag) && Set(node, DataNode::Bool(tag == kTrueTag));
  }

  // Four bytes are widened to a double and eight are taken as they are; the two smaller widths are
  // malformed.
  static bool SetFloat(DataNode& node, std::uint64_t bits, Width width) {
    if (width == Width::k4) return Set(node, DataNode::Double(std::bit_cast<float>(static_cast<std::uint32_t>(bits))));
    return width == Width::k8 && Set(node, DataNode::Double(std::bit_cast<double>(bits)));
  }

  bool ReadLongValue(DataNode& node, std::uint8_t tag, int depth) {
    const auto kind = static_cast<Kind>(tag & 0x0F);
    // No number follows a constant, so this must come before the read below, which would take
    // bytes of the next value.
    if (kind == Kind::kConstant) return SetConstant(node, tag);

    // Tag 0x12 is kind 2 with width bits 1: an unsigned number in two bytes.
    const Width width = WidthFromBits(tag >> 4);
    const auto number = ReadUnsigned(in_, width);
    if (!number) return false;
    switch (kind) {
      case Kind::kSigned: return Set(node, DataNode::Signed(DecodeZigzag(*number)));
      case Kind::kUnsigned: return Set(node, DataNode::Unsigned(*number));
      case Kind::kFloat: return SetFloat(node, *number, width);
      case Kind::kString: return ReadString(node, *number);
      case Kind::kList: return ReadList(node, *number, depth);
      case Kind::kDict: return ReadDict(node, *number, depth);
      case Kind::kStringIndex: return Set(node, DataNode::StringIndex(*number));
      default: return false;
    }
  }

  bool ReadString(DataNode& node, std::uint64_t length) {
    const BinaryStringData* const string = ReadText(in_, length, arena_);
    return string && Set(node, DataNode::String(string));
  }

  NodeBlock* NewContainer(std::uint64_t count, int depth) {
    // The depth limit bounds the recursion, and the count limit bounds the allocation before an
    // item is read. With 10 bytes at the start, a list of 6 leaves 4, so a list of 5 inside it is
    // refused.
    if (depth == kMaxNestingDepth || count > possible_items_) return nullptr;
    possible_items_ -= count;
    return arena_.NewBlock<NodeBlock>(count);
  }

  bool ReadList(DataNode& node, std::uint64_t count, int depth) {
    NodeBlock* const block = NewContainer(count, depth);
    if (!block) return false;
    std::uint32_t index = 0;
    for (DataNode& item : block->Items()) {
      if (!ReadValue(item, depth + 1)) return false;
      // Set after the read, since ReadValue replaces the whole node, key included.
      item.key = index++;
    }
    return Set(node, DataNode::List(block));
  }

  bool ReadDict(DataNode& node, std::uint64_t count, int depth) {
    NodeBlock* const block = NewContainer(count, depth);
    if (!block) return false;
    for (DataNode& item : block->Items()) {
      const auto key = ReadKey(in_);
      if (!key || !ReadValue(item, depth + 1)) return false;
      item.key = *key;
    }
    return Set(node, DataNode::Dict(block));
  }

  StreamCursor in_;
  BlockArena& arena_;

  /// An item takes a byte at least. All containers draw on this one count, so that nested ones cannot each claim the
  /// whole stream.
  std::uint64_t possible_items_;
};

std::span<const BinaryStringData*> MakeStringTable(const DataNode* list, BlockArena& arena) {
  // A file without a table still loads; its dict items then have no names to be found by.
  if (!list || list->type != Type::kList) return {};
  const auto table = arena.NewBlock<CountedBlock<const BinaryStringData*>>(list->items->count)->Items();
  // An item that is not a string becomes null instead of being left out, so that later entries
  // keep their index.
  std::ranges::transform(list->items->Items(), table.begin(),
                         [](const DataNode& item) { return item.type == Type::kString ? item.string : nullptr; });
  return table;
}

}  // namespace

bool BinaryDataReader::GetDictItemByHash(const IDictData* dict, VariantData& item, unsigned hash) {
  // Compares the stored key number itself, without going through the string table.
  return dict && HandOut(FindByKey(AsBlock(dict), hash), this, item);
}

bool BinaryDataReader::ReadString(const IVariantData* node, std::string& utf8) {
  // Indexed strings are resolved here, because the base class knows no table and refuses them.
  if (AsNode(node).type != Type::kStringIndex) return DataNodeReader::ReadString(node, utf8);
  const BinaryStringData* const entry = TableEntry(AsNode(node).string_index);
  if (entry) utf8 = entry->Text();
  return entry != nullptr;
}

bool BinaryDataReader::GetDictItem(const IDictData* dict, std::string& key, VariantData& item, int index) {
  // Items whose key has no table entry are passed over. If item 0 is such a one, index 0 and index
  // 1 both give item 1. A negative index starts at 0.
  for (std::uint64_t position = std::max(index, 0); const DataNode* node = AsBlock(dict).At(position); ++position) {
    if (const BinaryStringData* const entry = TableEntry(node->key)) {
      key = entry->CString();
      return HandOut(node, this, item);
    }
  }
  return false;
}

bool BinaryDataReader::GetDictItem(const IDictData* dict, VariantData& item, const char* name) {
  const std::string_view wanted = name;
  // A linear search by text: the first item whose name matches wins. `name` must not be null.
  for (const DataNode& node : AsBlock(dict).Items()) {
    const BinaryStringData* const entry = TableEntry(node.key);
    if (entry && entry->Text() == wanted) return HandOut(&node, this, item);
  }
  return false;
}

std::uint64_t BinaryDataReader::GetDictSize(const IDictData* dict) { return AsBlock(dict).count; }

BinaryData::BinaryData() : arena_(std::make_unique<BlockArena>()) {}
BinaryData::~BinaryData() = default;

bool BinaryData::Load(Stream& stream) {
  Clear();
  // Uninitialised until ReadValue succeeds, so the type is tested after that call.
  DataNode top;
  const bool is_dict = Decoder(stream, *arena_).ReadValue(top, 0) && top.type == Type::kDict;
  // `top` dies with this function, but the root lies in its item block in the arena and outlives
  // it.
  const DataNode* const root = is_dict ? FindByKey(*top.items, kRootKey) : nullptr;
  if (!root) {
    Clear();
    return false;
  }

  const auto table = MakeStringTable(FindByKey(*top.items, kStringTableKey), *arena_);
  reader_.SetStringTable(table.data(), static_cast<unsigned>(table.size()));
  root_ = AsHandle(root);
  return true;
}

bool BinaryData::LoadFromFile(const char* path) {
  FileStream file;
  if (file.OpenRead(path)) return Load(file);
  // A file that cannot be opened leaves the object as empty as a malformed one does.
  Clear();
  return false;
}

void BinaryData::Clear() {
  // The root and the table point into the arena, so they are dropped along with it.
  root_ = nullptr;
  reader_.SetStringTable(nullptr, 0);
  arena_->Reset();
}

}  // namespace halvo::hvio3
