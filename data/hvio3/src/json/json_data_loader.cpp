/*
 * Turns JSON text into a tree of data nodes inside one block arena, and answers lookups in the
 * objects of that tree. Each way of loading clears the previous document first, then hands its
 * text to `Parse`, which runs a recursive-descent `Parser` over it and publishes the root only
 * when the whole text is good. Strings are copied into the arena, so the text may go once loading
 * returns, whereas the nodes last until the next load or `Clear`.
 */
#include "hvio3/json_data_loader.h"

#include "data/block_arena.h"
#include "data/data_node.h"
#include "hvio3/file_stream.h"
#include "hvio3/limits.h"
#include "json/name_pool.h"
#include "json/scan.h"

namespace halvo::hvio3 {
namespace {

/// An object is a block of two nodes, which lead to a block of its names and to one of its values.
const NodeBlock& NamesOf(const IDictData* dict) { return *AsBlock(dict).Items()[0].items; }
const NodeBlock& ValuesOf(const IDictData* dict) { return *AsBlock(dict).Items()[1].items; }

const NodeBlock* NewObject(const NodeBlock* names, const NodeBlock* values, BlockArena& arena) {
  NodeBlock* const object = arena.NewBlock<NodeBlock>(2);
  object->Items()[0] = DataNode::Dict(names);
  object->Items()[1] = DataNode::Dict(values);
  return object;
}

/// Every step gives false for a text that is not JSON. `depth` counts the containers around a value.
class Parser {
 public:
  Parser(std::string_view text, BlockArena& arena)
      : next_(text.data()), end_(text.data() + text.size()), arena_(arena) {}

  bool ParseText(DataNode& root) { return ParseValue(root, 0) && Peek() == '\0'; }

 private:
  /// The first byte of the next token. The end of the text reads as a zero byte, which ends it too.
  char Peek() {
    next_ = json::SkipWhiteSpace(next_, end_);
    return next_ == end_ ? '\0' : *next_;
  }

  bool Take(char token) {
    if (Peek() != token) return false;
    ++next_;
    return true;
  }

  // With a limit of 2, "[[1]]" loads, as its brackets are met at depths 0 and 1, while the third
  // bracket of "[[[1]]]" is met at depth 2 and refused. The limit also bounds the recursion, and
  // so the use of the stack.
  bool ParseValue(DataNode& node, int depth) {
    switch (Peek()) {
      case '\0': return false;
      case '"': return ParseString(node);
      case '[': return depth < kMaxNestingDepth && ParseArray(node, depth + 1);
      case '{': return depth < kMaxNestingDepth && ParseObject(node, depth + 1);
      case 'n': return ParseWord(node, "null", DataNode::Null());
      case 't': return ParseWord(node, "true", DataNode::Bool(true));
      case 'f': return ParseWord(node, "false", DataNode::Bool(false));
      default: return ParseNumber(node);
    }
  }

  bool ParseWord(DataNode& node, std::string_view word, const DataNode& meaning) {
    // What follows the word is left to the caller: in "nullx" the x is neither a comma, a closing
    // bracket nor the end, so the text still fails.
    if (!std::string_view(next_, end_).starts_with(word)) return false;
    next_ += word.size();
    node = meaning;
    return true;
  }

  // Bytes that start no other value arrive here too: in "[1,]" the closing bracket is tried as a
  // number and refused, which rules out a trailing comma.
  bool ParseNumber(DataNode& node) {
    switch (const json::Number number = json::ScanNumber(next_, end_); number.kind) {
      case json::Number::Kind::kDouble: node = DataNode::Double(number.real); return true;
      case json::Number::Kind::kSigned: node = DataNode::Signed(number.signed_integer); return true;
      case json::Number::Kind::kUnsigned: node = DataNode::Unsigned(number.unsigned_integer); return true;
      default: return false;
    }
  }

  std::optional<json::RawString> TakeString() { return Take('"') ? json::ScanString(next_, end_) : std::nullopt; }

  const BinaryStringData* Store(const json::RawString& raw) {
    if (!raw.has_escapes) return arena_.CopyString(raw.text);
    // The escaped length is an upper bound, so the block is made that large and then cut to what
    // was written: a\nb takes four bytes raw and three decoded.
    BinaryStringData* const string = arena_.NewString(raw.text.size());
    char* const text = string->Items().data();
    BlockArena::Shorten(*string, json::DecodeString(raw.text, text) - text);
    return string;
  }

  bool ParseString(DataNode& node) {
    const auto raw = TakeString();
    if (raw) node = DataNode::String(Store(*raw));
    return raw.has_value();
  }

  /// Passes the opening bracket, the items with their commas, and `close`. `parse_item` is given each item's index.
  bool ParseItems(char close, auto parse_item) {
    ++next_;
    if (Take(close)) return true;
    std::uint32_t index = 0;
    do {
      if (!parse_item(index++)) return false;
    } while (Take(','));
    return Take(close);
  }

  bool AddName(std::uint32_t index) {
    const auto raw = TakeString();
    if (!raw) return false;
    DataNode name = DataNode::String(raw->has_escapes ? Store(*raw) : name_pool_.Name(raw->text));
    // The key is the position of the name's value. `NamePool::Order` compares only string
    // addresses, and a names block can be shared between objects because equal positions always
    // carry equal keys.
    name.key = index;
    names_.Add(name);
    return true;
  }

  bool AddValue(std::uint32_t index, int depth) {
    DataNode value;
    if (!ParseValue(value, depth)) return false;
    value.key = index;
    values_.Add(value);
    return true;
  }

  bool ParseArray(DataNode& node, int depth) {
    const std::size_t first_value = values_.Mark();
    if (!ParseItems(']', [&](std::uint32_t index) { return AddValue(index, depth); })) return false;
    node = DataNode::List(values_.Close<NodeBlock>(first_value, arena_));
    return true;
  }

  bool ParseObject(DataNode& node, int depth) {
    const std::size_t first_name = names_.Mark();
    const std::size_t first_value = values_.Mark();
    // The name is added before its value is parsed, so the names of an object nested in that value
    // land above it and are dropped again before the next name of this object.
    const auto parse_member = [&](std::uint32_t index) {
      return AddName(index) && Take(':') && AddValue(index, depth);
    };
    if (!ParseItems('}', parse_member)) return false;

    const NodeBlock* const names = name_pool_.Order(names_.Since(first_name));
    names_.Drop(first_name);
    const NodeBlock* const values = values_.Close<NodeBlock>(first_value, arena_);
    node = DataNode::Dict(NewObject(names, values, arena_));
    return true;
  }

  const char* next_;
  const char* const end_;
  BlockArena& arena_;
  json::NamePool name_pool_{arena_};
  // Both stacks serve all open containers at once; each container owns what lies above its own
  // mark.
  OpenItems<DataNode> names_;
  OpenItems<DataNode> values_;
};

}  // namespace

bool JsonDataReader::GetDictItem(const IDictData* dict, std::string& key, VariantData& item, int index) {
  const DataNode* const name = dict && index >= 0 ? NamesOf(dict).At(index) : nullptr;
  if (!name) return false;
  key = name->string->CString();
  return HandOut(ValuesOf(dict).At(index), this, item);
}

bool JsonDataReader::GetDictItem(const IDictData* dict, VariantData& item, const char* name) {
  if (!dict) return false;
  const std::string_view wanted = name;
  // The key of the matching name leads to the value: in {"id":7,"tag":8}, "tag" has key 1 and
  // gives 8. The search runs in text order, so the first of two equal names wins.
  for (const DataNode& candidate : NamesOf(dict).Items()) {
    if (candidate.string->Text() == wanted) return HandOut(ValuesOf(dict).At(candidate.key), this, item);
  }
  return false;
}

std::uint64_t JsonDataReader::GetDictSize(const IDictData* dict) { return NamesOf(dict).count; }

JsonDataLoader::JsonDataLoader() : arena_(std::make_unique<BlockArena>()) {}
JsonDataLoader::~JsonDataLoader() = default;

bool JsonDataLoader::Load(Stream& stream) {
  Clear();
  const std::uint64_t length = stream.Length();
  const auto text = std::make_unique_for_overwrite<char[]>(length);
  // A read that comes up short counts as a failure, and leaves the loader empty.
  return stream.Read(text.get(), length) == length && Parse({text.get(), length});
}

bool JsonDataLoader::LoadFromFile(std::string_view path) {
  Clear();
  FileStream file;
  return file.OpenRead(path) && Load(file);
}

bool JsonDataLoader::LoadFromString(const char* text, std::uint64_t length) {
  Clear();
  // A length of zero means that the text ends at its first zero byte. The old document is already
  // gone here, so `text` must not point into it.
  return text && Parse(length == 0 ? std::string_view(text) : std::string_view(text, length));
}

void JsonDataLoader::Clear() {
  // The root lies in the arena, so the two must go together; handles into the old tree are dead
  // after this.
  root_ = nullptr;
  arena_->Reset();
}

bool JsonDataLoader::Parse(std::string_view text) {
  auto* const root = new (arena_->Allocate(sizeof(DataNode))) DataNode;
  if (!Parser(text, *arena_).ParseText(*root)) {
    Clear();
    return false;
  }
  root_ = AsHandle(root);
  return true;
}

}  // namespace halvo::hvio3
