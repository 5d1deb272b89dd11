/*
 * Turns an XML document into the binary form, in one pass over its elements. `Convert` walks the
 * tree level by level and hands each element to `Sections`, which numbers its names and appends to
 * a node part and a value part in the same order. `Join` runs after the walk, because the name
 * tables come first in the file but are complete only then. An attribute value is stored by type
 * only if it decodes back to the same text; everything else stays a string.
 */
#include "tagbin/encoder.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "bytes/writer.h"
#include "tagbin/element.h"

namespace halvo::tagbin {
namespace {

using tinyxml2::XMLElement;
using Writer = bytes::Writer<std::string>;

void WriteString(Writer& out, std::string_view text) {
  out.Append(text);
  out.Write('\0');
}

/// Numbers the names in the order of their first use.
class NameTable {
 public:
  // The size serves as index only if the name is new, so "a", "b", "a" give 0, 1, 0. Both
  // containers hold views, so the characters must outlive the table; here they belong to the
  // document under conversion.
  std::size_t IndexOf(std::string_view name) {
    const auto [entry, is_new] = indexes_.emplace(name, names_.size());
    if (is_new) names_.push_back(name);
    return entry->second;
  }

  void WriteTo(Writer& out) const {
    out.WriteVarint(names_.size());
    for (std::string_view name : names_) WriteString(out, name);
  }

 private:
  std::unordered_map<std::string_view, std::size_t> indexes_;
  std::vector<std::string_view> names_;
};

template <class T>
std::optional<T> ParseWhole(std::string_view text) {
  T number{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // `from_chars` reads "12x" as 12 and stops, so the end must be compared as well. It also accepts
  // "nan" and "inf" for a float, which `isfinite` turns away. Empty text fails with an error.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(number)) return std::nullopt;
  return number;
}

template <class T>
bool WriteNumber(Writer& out, ValueType type, std::string_view text) {
  const auto number = ParseWhole<T>(text);
  // Nothing is written on failure, so the caller can try the next type on the same writer.
  if (number) out.Write(type, *number);
  return number.has_value();
}

bool WriteBool(Writer& out, std::string_view text) {
  if (text != "TRUE" && text != "FALSE") return false;
  out.Write(ValueType::kBool, static_cast<std::uint8_t>(text == "TRUE"));
  return true;
}

bool WriteFloats(Writer& out, std::string_view list) {
  std::vector<float> floats;
  // For the last piece `comma` is `npos`, and `npos + 1` wraps to 0, so the final step removes
  // nothing and the loop ends. "1,2" yields "1" and then "2".
  for (std::size_t comma = 0; comma != list.npos; list.remove_prefix(comma + 1)) {
    comma = list.find(',');
    const auto number = ParseWhole<float>(list.substr(0, comma));
    // The numbers are gathered before any output, because their count precedes them and a bad
    // piece must leave the record empty. "1," fails on its empty last piece.
    if (!number) return false;
    floats.push_back(*number);
  }
  out.Write(ValueType::kFloatArray, static_cast<std::int32_t>(floats.size()));
  out.Append(bytes::AsBytes(floats.data(), floats.size() * sizeof(float)));
  return true;
}

/// The value in the first type that can read `text`, or nothing. Its own text may be spelled differently.
std::string TypedRecord(std::string_view text) {
  std::string record;
  Writer out(record);
  // The order decides the type: 5 fits the first and becomes an int32, 2147483648 a uint32. A
  // negative number below the int32 range fails both unsigned types and reaches int64. An integer
  // too large for 64 bits can still be read as a float.
  const bool typed = WriteNumber<std::int32_t>(out, ValueType::kInt32, text) ||
                     WriteNumber<std::uint32_t>(out, ValueType::kUInt32, text) ||
                     WriteNumber<std::uint64_t>(out, ValueType::kUInt64, text) ||
                     WriteNumber<std::int64_t>(out, ValueType::kInt64, text) ||
                     WriteNumber<float>(out, ValueType::kFloat, text) || WriteBool(out, text) || WriteFloats(out, text);
  return typed ? record : std::string();
}

void WriteStringValue(Writer& out, std::string_view text) {
  out.Write(ValueType::kString);
  WriteString(out, text);
}

void WriteAttributeValue(Writer& out, std::string_view text) {
  std::string record = TypedRecord(text);
  // The record is decoded again and compared, since parsing forgets the spelling: "01" is read as
  // 1 and would come back as "1", so it is kept as a string.
  if (!record.empty() && TagbinElement(nullptr, record.data()).ToStdString() == text) {
    out.Append(record);
  } else {
    WriteStringValue(out, text);
  }
}

/// Comments and CDATA sections can split it over several nodes.
std::string LeadingText(const XMLElement& element) {
  std::string text;
  // The loop ends at the first child element, so `a<!--x-->b<c/>d` gives "ab".
  for (auto* node = element.FirstChild(); node && !node->ToElement(); node = node->NextSibling()) {
    if (node->ToText()) text += node->Value();
  }
  return text;
}

/// The parts of the file, which grow side by side as the tree is walked.
class Sections {
 public:
  void AddNode(const XMLElement& element, std::size_t child_count) {
    ++node_count_;
    Writer nodes(nodes_);
    nodes.WriteVarint(element_names_.IndexOf(element.Name()));
    // Only the number of children is stored, not where they are. A reader finds them by counting,
    // which works because nodes are added level by level.
    nodes.WriteVarint(child_count);

    Writer values(values_);
    std::size_t attribute_count = 0;
    // The count stands before the attributes, so they are walked twice.
    for (auto* attribute = element.FirstAttribute(); attribute; attribute = attribute->Next()) ++attribute_count;
    values.WriteVarint(attribute_count);
    for (auto* attribute = element.FirstAttribute(); attribute; attribute = attribute->Next()) {
      values.WriteVarint(attribute_names_.IndexOf(attribute->Name()));
      WriteAttributeValue(values, attribute->Value());
    }
    // The text is written even when it is empty, so that each node ends with exactly one text
    // record.
    WriteStringValue(values, LeadingText(element));
  }

  std::string Join() const {
    std::string file(kMagic);
    Writer out(file);
    out.AppendZeros(kHeaderSize - kMagic.size());
    element_names_.WriteTo(out);
    attribute_names_.WriteTo(out);
    // The offset of the values depends on the size of the nodes, so a zero holds its place until
    // they are written. It counts from the end of the header.
    const std::size_t offset_field = out.Position();
    out.Write(std::uint64_t{0});
    out.WriteVarint(node_count_);
    out.Append(nodes_);
    out.Patch<std::uint64_t>(offset_field, out.Position() - kHeaderSize);
    out.Append(values_);
    return file;
  }

 private:
  NameTable element_names_;
  NameTable attribute_names_;
  std::size_t node_count_ = 0;
  std::string nodes_;
  std::string values_;
};

}  // namespace

std::int64_t TagbinEncoder::Convert(const tinyxml2::XMLDocument* document, std::vector<char>& bytes) const {
  bytes.clear();
  if (!document || !document->RootElement()) return 0;

  Sections sections;
  std::vector<const XMLElement*> level = {document->RootElement()};
  for (std::size_t depth = 1; !level.empty(); ++depth) {
    // `bytes` was cleared at the start, so a tree that is too deep gives 0 and no bytes, just like
    // a null document or one without a root.
    if (depth > kMaxDepth) return 0;
    std::vector<const XMLElement*> below;
    for (const XMLElement* element : level) {
      const std::size_t first_child = below.size();
      for (auto* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        below.push_back(child);
      }
      // `below` collects the children of the whole level, so the growth during this element is its
      // own share. If the root has two children, they become nodes 1 and 2, and the children of
      // node 1 start at 3.
      sections.AddNode(*element, below.size() - first_child);
    }
    level = std::move(below);
  }

  const std::string file = sections.Join();
  bytes.assign(file.begin(), file.end());
  return std::ssize(bytes);
}

}  // namespace halvo::tagbin
