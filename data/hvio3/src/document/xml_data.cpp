#include "hvio3/xml_data.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "document/transfer.h"
#include "hvio3/file_stream.h"
#include "hvio3/limits.h"
#include "tagbin/decoder.h"
#include "tagbin/text_xml.h"

namespace halvo::hvio3 {
namespace {

using tinyxml2::XMLElement;
using tinyxml2::XMLNode;

static_assert(tagbin::kMaxDepth == kMaxNestingDepth);

constexpr std::size_t kFormattedNameSize = 64;

/// A document that can hold the bytes of binary XML, so that its element names and texts need no copies of their
/// own: those point into the bytes, or, for a text that is a number, into `numbers_`. Attributes are still copied, as
/// TinyXML-2 can set them no other way.
class BackedDocument final : public tinyxml2::XMLDocument {
 public:
  BackedDocument() : tinyxml2::XMLDocument(true, tinyxml2::PRESERVE_WHITESPACE) {}
  ~BackedDocument() override { Clear(); }

  /// Clears the document first, as its nodes may point into what is released.
  void ClearAndRelease() {
    Clear();
    bytes_.clear();
    bytes_.shrink_to_fit();
    numbers_.clear();
    free_ = {};
  }

  /// Gives the document the decoder's nodes, on an empty document.
  void Build(const tagbin::TagbinDecoder& decoder) {
    bytes_.assign(decoder.Bytes());
    decoded_ = decoder.Bytes();
    std::string scratch;
    if (const tagbin::TagbinNode* root = decoder.GetNodeByIndex(0)) Append(*this, *root, scratch);
    decoded_ = {};
  }

 private:
  static constexpr std::size_t kNumberBlockSize = 16 * 1024;

  /// An element is linked as soon as it is made: TinyXML-2 searches all the unlinked nodes at every insertion.
  void Append(XMLNode& parent, const tagbin::TagbinNode& node, std::string& scratch) {
    // A node is made with a copy of the empty string, which is given back at once, and so costs next to nothing.
    XMLElement* const element = NewElement("");
    element->SetName(Held(node.Name()), true);
    parent.InsertEndChild(element);
    for (const tagbin::TagbinElement& attribute : node.Attributes()) {
      element->SetAttribute(attribute.Name(), attribute.Text(scratch));
    }
    tinyxml2::XMLText* const text = NewText("");
    text->SetValue(HeldText(node.Text(), scratch), true);
    element->InsertEndChild(text);
    for (const tagbin::TagbinNode& child : node.Children()) Append(*element, child, scratch);
  }

  /// Where a string of the decoder lies in the copy.
  const char* Held(const char* decoded) const { return bytes_.data() + (decoded - decoded_.data()); }

  const char* HeldText(const tagbin::TagbinElement& value, std::string& scratch) {
    if (value.Type() == tagbin::ValueType::kString) return Held(value.Text(scratch));
    const std::string_view text = value.Text(scratch);
    if (free_.size() <= text.size()) {
      const std::size_t size = std::max(kNumberBlockSize, text.size() + 1);
      numbers_.push_back(std::make_unique_for_overwrite<char[]>(size));
      free_ = {numbers_.back().get(), size};
    }
    char* const held = free_.data();
    *std::copy(text.begin(), text.end(), held) = '\0';
    free_ = free_.subspan(text.size() + 1);
    return held;
  }

  std::string bytes_;
  std::string_view decoded_;  ///< While it builds.
  std::vector<std::unique_ptr<char[]>> numbers_;
  std::span<char> free_;
};

BackedDocument& Backed(tinyxml2::XMLDocument& document) { return static_cast<BackedDocument&>(document); }

/// `data` is what was last read from the stream, which is put back to where the binary XML ends.
int DecodeBinaryXml(tinyxml2::XMLDocument& document, std::string data, Stream& stream) {
  const std::uint64_t start = stream.Position() - data.size();
  tagbin::TagbinDecoder decoder;
  if (!decoder.Read(std::move(data))) return XmlData::kFailed;
  stream.SeekSet(start + decoder.Bytes().size());
  Backed(document).Build(decoder);
  return 0;
}

}  // namespace

XmlData::XmlData() : document_(std::make_unique<BackedDocument>()) {}

XmlData::~XmlData() = default;

XmlData& XmlData::operator=(XmlData&& other) noexcept = default;

void XmlData::Clear() { Backed(*document_).ClearAndRelease(); }

int XmlData::Load(Stream& stream) {
  Clear();
  auto data = ReadExactly(stream, stream.Remaining());
  if (!data) return kFailed;
  if (tagbin::IsBinaryXml(*data)) return DecodeBinaryXml(*document_, std::move(*data), stream);
  return document_->Parse(data->data(), data->size());
}

int XmlData::Save(Stream& stream) {
  tagbin::HVMLPrinter printer;
  document_->Print(&printer);
  return WriteExactly(stream, tagbin::PrintedText(printer)) ? 0 : kFailed;
}

int XmlData::Load(std::string_view path) {
  FileStream file;
  file.OpenRead(path);
  Clear();  // Only now, since the path may be a text of this document.
  return file.Valid() ? Load(file) : kFailed;
}

int XmlData::Save(std::string_view path) {
  FileStream file;
  return file.OpenNew(path) ? Save(file) : kFailed;
}

bool XmlData::IsEmpty() const { return document_->FirstChildElement() == nullptr; }

XMLElement* XmlData::AddElement(const char* name, XMLNode* parent) {
  XMLElement* const element = document_->NewElement(name);
  OrDocument(parent)->InsertEndChild(element);
  return element;
}

XMLElement* XmlData::FindElement(const char* path, XMLNode* start) const {
  return tagbin::FollowPath(*OrDocument(start), path);
}

XMLElement* XmlData::GetElement(const char* path, XMLNode* start) {
  XMLNode* node = OrDocument(start);
  tagbin::WalkPath(path, [&](std::string_view name) {
    XMLElement* const child = tagbin::ChildElementNamed(*node, name);
    node = child ? child : AddElement(std::string(name).c_str(), node);
    return true;
  });
  return node->ToElement();
}

void XmlData::GetChildElementList(std::vector<XMLElement*>& list, XMLNode* parent, const char* name) {
  list.clear();
  if (!parent) return;
  for (auto* child = parent->FirstChildElement(name); child; child = child->NextSiblingElement(name)) {
    list.push_back(child);
  }
}

void XmlData::ResizeChildElementList(std::vector<XMLElement*>& list, XMLNode* parent, std::size_t count,
                                     const char* name_format) {
  if (list.size() == count) return;
  GetChildElementList(list, OrDocument(parent));

  if (list.size() > count) {
    XMLElement* const first_spare = list[count];
    while (first_spare->NextSibling()) RemoveElement(first_spare->NextSibling());
    RemoveElement(first_spare);
    list.resize(count);
  }
  while (list.size() < count) {
    char name[kFormattedNameSize];
    std::snprintf(name, sizeof name, name_format, static_cast<int>(list.size()));
    list.push_back(AddElement(name, parent));
  }
}

XMLNode* XmlData::DeepCloneElement(const XMLNode* node) { return node ? node->DeepClone(document_.get()) : nullptr; }

void XmlData::RemoveElement(XMLNode* node) {
  if (node) document_->DeleteNode(node);
}

}  // namespace halvo::hvio3
