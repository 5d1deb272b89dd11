/*
 * Loads, saves and edits one TinyXML-2 document. Loading accepts binary or text XML, told apart by
 * the data itself, and the overloads for a path open a file and pass it to those for a stream. The
 * document owns its elements, so pointers to them end with `Clear`, and thus with a new `Load`.
 */
#include "hvio3/xml_data.h"

#include <cstdio>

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

/// An element is linked as soon as it is made: TinyXML-2 searches all the unlinked nodes at every insertion.
void AppendDecoded(XMLNode& parent, const tagbin::TagbinNode& node, std::string& scratch) {
  XMLElement* const element = parent.GetDocument()->NewElement(node.Name());
  parent.InsertEndChild(element);
  // TinyXML-2 copies the strings it is given, so one scratch buffer can serve the whole tree.
  for (const tagbin::TagbinElement& attribute : node.Attributes()) {
    element->SetAttribute(attribute.Name(), attribute.Text(scratch));
  }
  element->SetText(node.Text().Text(scratch));
  for (const tagbin::TagbinNode& child : node.Children()) AppendDecoded(*element, child, scratch);
}

/// `data` is what was last read from the stream, which is put back to where the binary XML ends.
int DecodeBinaryXml(tinyxml2::XMLDocument& document, std::string data, Stream& stream) {
  // Worked out before `data` is moved away. If 100 bytes were read up to position 120, the start
  // is 20, and a decoder that used 60 of them puts the stream back to 80.
  const std::uint64_t start = stream.Position() - data.size();
  tagbin::TagbinDecoder decoder;
  if (!decoder.Read(std::move(data))) return XmlData::kFailed;
  stream.SeekSet(start + decoder.Bytes().size());

  std::string scratch;
  // Without a root the document stays empty, and the result is still success.
  if (const tagbin::TagbinNode* root = decoder.GetNodeByIndex(0)) AppendDecoded(document, *root, scratch);
  return 0;
}

}  // namespace

// Entities are processed, and white space in text is kept.
XmlData::XmlData() : document_(std::make_unique<tinyxml2::XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE)) {}

XmlData::~XmlData() = default;

XmlData& XmlData::operator=(XmlData&& other) noexcept = default;

void XmlData::Clear() { document_->Clear(); }

// The result is 0, `kFailed` or the error code of the TinyXML-2 parser. The old content is dropped
// first, so it is gone even when reading fails.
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

// A document that holds just a declaration or comments counts as empty too.
bool XmlData::IsEmpty() const { return document_->FirstChildElement() == nullptr; }

XMLElement* XmlData::AddElement(const char* name, XMLNode* parent) {
  XMLElement* const element = document_->NewElement(name);
  OrDocument(parent)->InsertEndChild(element);
  return element;
}

XMLElement* XmlData::FindElement(const char* path, XMLNode* start) const {
  return tagbin::FollowPath(*OrDocument(start), path);
}

// Follows the path one level for each name, and adds the elements that are missing on the way.
XMLElement* XmlData::GetElement(const char* path, XMLNode* start) {
  XMLNode* node = OrDocument(start);
  tagbin::WalkPath(path, [&](std::string_view name) {
    XMLElement* const child = tagbin::ChildElementNamed(*node, name);
    // The name is a view into the path and need not end in a null, so it is copied to a string
    // that lives until the element has its own copy.
    node = child ? child : AddElement(std::string(name).c_str(), node);
    return true;
  });
  // `ToElement` gives null for a document, which is the result when the walk starts there and the
  // path has no names.
  return node->ToElement();
}

// Replaces the content of `list`; a null parent leaves it empty. A null `name` matches every child
// element.
void XmlData::GetChildElementList(std::vector<XMLElement*>& list, XMLNode* parent, const char* name) {
  list.clear();
  if (!parent) return;
  for (auto* child = parent->FirstChildElement(name); child; child = child->NextSiblingElement(name)) {
    list.push_back(child);
  }
}

void XmlData::ResizeChildElementList(std::vector<XMLElement*>& list, XMLNode* parent, std::size_t count,
                                     const char* name_format) {
  // The length alone decides this, without a look at the parent, so a caller's list must already
  // match the children when it has `count` entries.
  if (list.size() == count) return;
  GetChildElementList(list, OrDocument(parent));

  if (list.size() > count) {
    // With five children and a `count` of 3, this is the fourth. Whatever follows it goes first,
    // text and comments included, so that it stays valid as the anchor until it is deleted itself.
    XMLElement* const first_spare = list[count];
    while (first_spare->NextSibling()) RemoveElement(first_spare->NextSibling());
    RemoveElement(first_spare);
    list.resize(count);
  }
  while (list.size() < count) {
    char name[kFormattedNameSize];
    // The index is the current length: growing from 2 to 4 formats 2 and 3. `name_format` may use
    // no argument but this one int, and longer names are cut to fit the buffer.
    std::snprintf(name, sizeof name, name_format, static_cast<int>(list.size()));
    list.push_back(AddElement(name, parent));
  }
}

// The copy belongs to this document but is not linked into its tree until the caller inserts it.
XMLNode* XmlData::DeepCloneElement(const XMLNode* node) { return node ? node->DeepClone(document_.get()) : nullptr; }

// Deletes the children of the node as well, so pointers to any of them become invalid.
void XmlData::RemoveElement(XMLNode* node) {
  if (node) document_->DeleteNode(node);
}

}  // namespace halvo::hvio3
