#include "parser.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "bytes/checked.h"

namespace halvo::tagbin {
namespace {

// The fewest bytes that an item can take, which bounds the counts that the data claims.
constexpr std::size_t kLeastNameSize = 1;
constexpr std::size_t kLeastValueSize = 2;
constexpr std::size_t kLeastAttributeSize = 1 + kLeastValueSize;
constexpr std::size_t kLeastNodeSize = 3 + kLeastValueSize;

/// A name is stored once but spelled out at every use, so a small file could stand for a huge document. All uses
/// together may take this many times the file's size, which no file of ordinary names comes near.
constexpr std::size_t kMaxNameExpansion = 256;

/// Gathers the attributes of all nodes in one table, each name once a node.
class AttributeCollector {
 public:
  AttributeCollector(const std::vector<const char*>& names, std::vector<TagbinElement>& table)
      : names_(names), table_(table), latest_end_(names.size()) {
    std::unordered_map<std::string_view, std::size_t> first_index;
    for (const char* name : names) first_twin_.push_back(first_index.emplace(name, first_twin_.size()).first->second);
  }

  /// Gives where the node's attributes will start.
  std::size_t StartNode() { return node_start_ = table_.size(); }

  void Add(std::size_t name_index, char* record) {
    std::size_t& end = latest_end_[first_twin_[name_index]];
    if (end <= node_start_) {
      table_.emplace_back();
      end = table_.size();
    }
    table_[end - 1] = {names_[name_index], record};
  }

 private:
  const std::vector<const char*>& names_;
  std::vector<TagbinElement>& table_;
  std::vector<std::size_t> first_twin_;  ///< For each name, the first index with the same text.
  std::vector<std::size_t> latest_end_;  ///< For each name, the place in the table after its latest use.
  std::size_t node_start_ = 0;
};

}  // namespace

std::optional<std::size_t> Parser::Parse() {
  std::uint64_t value_offset = 0;
  const bool valid = in_.Match(kMagic) && in_.Seek(kHeaderSize) && ReadNames(element_names_) &&
                     ReadNames(decoder_.attribute_names_) && in_.ReadInto(value_offset) && ReadNodes() &&
                     SeekValues(value_offset) && ReadValues();
  if (!valid) return std::nullopt;
  return in_.Position();
}

std::optional<int> Parser::ReadCount(std::size_t least_item_size) {
  const auto count = in_.ReadVarint();
  if (!count || !in_.Holds(*count, least_item_size)) return std::nullopt;
  return bytes::Narrow<int>(*count);
}

std::optional<std::size_t> Parser::ReadIndex(std::size_t table_size) {
  const auto index = in_.ReadVarint();
  if (!index || *index >= table_size) return std::nullopt;
  return index;
}

std::optional<std::size_t> Parser::ReadNameUse(const std::vector<const char*>& names) {
  const auto index = ReadIndex(names.size());
  if (!index) return std::nullopt;
  name_bytes_used_ += std::strlen(names[*index]);
  if (name_bytes_used_ / kMaxNameExpansion > decoder_.buffer_.size()) return std::nullopt;
  return index;
}

bool Parser::ReadNames(std::vector<const char*>& names) {
  const auto count = ReadCount(kLeastNameSize);
  if (!count) return false;
  names.resize(*count);
  for (const char*& name : names) {
    name = Cursor();
    if (!in_.TakeUntil('\0')) return false;
  }
  return true;
}

bool Parser::ReadNodes() {
  const auto count = ReadCount(kLeastNodeSize);
  if (!count) return false;
  std::vector<TagbinNode>& nodes = decoder_.nodes_;
  nodes.resize(*count);

  int next_child = 1;  // The first node that has no parent yet.
  int level_end = 1;
  std::size_t depth = 1;
  for (int index = 0; index < *count; ++index) {
    if (index == level_end) {
      level_end = next_child;
      if (++depth > kMaxDepth) return false;
    }
    const auto name = ReadNameUse(element_names_);
    const auto child_count = ReadIndex(*count - next_child + 1);
    if (!name || !child_count) return false;
    const bool children_follow = next_child > index;
    if (*child_count > 0 && !children_follow) return false;

    TagbinNode& node = nodes[index];
    node.index_ = index;
    node.name_ = element_names_[*name];
    node.children_ = nodes.data() + next_child;
    node.child_count_ = static_cast<int>(*child_count);
    next_child += node.child_count_;
  }
  return true;
}

// Values may be overwritten, so they must not lie inside the tables.
bool Parser::SeekValues(std::uint64_t offset) {
  const auto start = bytes::Sum(kHeaderSize, offset);
  if (!start) return false;
  if (*start < in_.Position()) return decoder_.nodes_.empty();
  return in_.Seek(*start);
}

bool Parser::ReadValues() {
  AttributeCollector attributes(decoder_.attribute_names_, decoder_.attributes_);
  std::vector<std::size_t> starts;
  starts.reserve(decoder_.nodes_.size() + 1);

  for (TagbinNode& node : decoder_.nodes_) {
    starts.push_back(attributes.StartNode());
    const auto count = ReadCount(kLeastAttributeSize);
    if (!count) return false;
    for (int i = 0; i < *count; ++i) {
      const auto name = ReadNameUse(decoder_.attribute_names_);
      if (!name) return false;
      attributes.Add(*name, Cursor());
      if (!SkipValue()) return false;
    }
    node.text_ = {nullptr, Cursor()};
    if (!SkipValue()) return false;
  }

  // Only now has the table stopped moving.
  const TagbinElement* const table = decoder_.attributes_.data();
  starts.push_back(decoder_.attributes_.size());
  for (TagbinNode& node : decoder_.nodes_) {
    node.attributes_ = {table + starts[node.index_], table + starts[node.index_ + 1]};
  }
  return true;
}

bool Parser::SkipValue() {
  const auto type = in_.Read<ValueType>();
  if (!type) return false;
  switch (*type) {
    case ValueType::kString: return in_.TakeUntil('\0').has_value();
    case ValueType::kBool: return in_.Skip(1);
    case ValueType::kInt32:
    case ValueType::kUInt32:
    case ValueType::kFloat: return in_.Skip(4);
    case ValueType::kInt64:
    case ValueType::kUInt64: return in_.Skip(8);
    case ValueType::kFloatArray: {
      const auto count = in_.Read<std::int32_t>();
      return count && in_.Skip(std::max(*count, 0) * sizeof(float));
    }
  }
  return false;
}

}  // namespace halvo::tagbin
