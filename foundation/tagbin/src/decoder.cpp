#include "tagbin/decoder.h"

#include <algorithm>
#include <ostream>
#include <utility>

#include "escape.h"
#include "parser.h"
#include "tagbin/files.h"

namespace halvo::tagbin {
namespace {

// Besides the markup, these hold the white space that a conforming parser would normalise.
constexpr std::string_view kEscapedInText = "&<>\r";
constexpr std::string_view kEscapedInAttribute = "&<>\"\t\n\r";

template <class T>
const T* FindNamed(std::span<const T> items, std::string_view name) {
  const auto found = std::find_if(items.begin(), items.end(), [&](const T& item) { return item.Name() == name; });
  return found == items.end() ? nullptr : &*found;
}

template <class T>
const T* At(std::span<const T> items, int index) {
  return index >= 0 && std::cmp_less(index, items.size()) ? &items[index] : nullptr;
}

void AppendEscaped(std::string& out, std::string_view text, std::string_view special) {
  Escape(text, special, [&](std::string_view piece) { out += piece; });
}

void AppendElement(std::string& out, const TagbinNode& node, int depth) {
  std::string scratch;
  out.append("<").append(node.Name());
  for (const TagbinElement& attribute : node.Attributes()) {
    out.append(" ").append(attribute.Name()).append("=\"");
    AppendEscaped(out, attribute.Text(scratch), kEscapedInAttribute);
    out += '"';
  }

  const std::string_view text = node.Text().Text(scratch);
  if (text.empty() && node.Children().empty()) {
    out += "/>";
    return;
  }
  out += '>';
  AppendEscaped(out, text, kEscapedInText);

  const bool indent = text.empty();  // A line break after a text would become part of it.
  for (const TagbinNode& child : node.Children()) {
    if (indent) out.append("\n").append(depth + 1, '\t');
    AppendElement(out, child, depth + 1);
  }
  if (indent) out.append("\n").append(depth, '\t');
  out.append("</").append(node.Name()).append(">");
}

}  // namespace

const TagbinNode* TagbinNode::GetChildByIndex(int index) const { return At(Children(), index); }
const TagbinNode* TagbinNode::GetChildByName(std::string_view name) const { return FindNamed(Children(), name); }
const TagbinElement* TagbinNode::GetAttrByName(std::string_view name) const { return FindNamed(attributes_, name); }

std::vector<const char*> TagbinNode::GetAllAttrNames() const {
  std::vector<const char*> names;
  for (const TagbinElement& attribute : attributes_) names.push_back(attribute.Name());
  return names;
}

bool TagbinDecoder::ReadFromBuffer(const char* data, std::size_t length) {
  return Read(data ? std::string(data, length) : std::string());
}

bool TagbinDecoder::ReadFromFile(const char* path) { return Read(ReadWholeFile(path).value_or("")); }

bool TagbinDecoder::Read(std::string data) {
  Clear();
  buffer_ = std::move(data);
  const auto size = Parser(*this).Parse();
  if (!size) {
    Clear();
    return false;
  }
  buffer_.resize(*size);
  return true;
}

void TagbinDecoder::Clear() {
  buffer_.clear();
  attribute_names_.clear();
  nodes_.clear();
  attributes_.clear();
}

bool TagbinDecoder::Save(const char* path) const { return !buffer_.empty() && WriteWholeFile(path, buffer_); }

const TagbinNode* TagbinDecoder::GetNodeByIndex(int index) const { return At(Nodes(), index); }

const char* TagbinDecoder::GetAttrNameByIndex(int index) const {
  const auto* name = At(std::span(attribute_names_), index);
  return name ? *name : nullptr;
}

void TagbinDecoder::dfs(const TagbinNode* node, std::string& out, int depth) const {
  out.append(depth, '\t');
  AppendElement(out, *node, depth);
  out += '\n';
}

void TagbinDecoder::dfs(const TagbinNode* node, std::ostream& out, int depth) const {
  std::string text;
  dfs(node, text, depth);
  out << text;
}

}  // namespace halvo::tagbin
