#include "xml/binary_xml_doc.h"

#include "tagbin/text_xml.h"

namespace halvo::utils {
namespace {

using tagbin::TagbinElement;
using tagbin::TagbinNode;

bool Convert(const TagbinElement& stored, bool& out) { return stored.ToBool(out); }
bool Convert(const TagbinElement& stored, float& out) { return stored.ToFloat(out); }
bool Convert(const TagbinElement& stored, std::int32_t& out) { return stored.ToInt(out); }
bool Convert(const TagbinElement& stored, std::uint32_t& out) { return stored.ToDword(out); }
bool Convert(const TagbinElement& stored, std::uint64_t& out) { return stored.ToUint64(out); }

bool Convert(const TagbinElement& stored, std::string& out) {
  out = stored.ToStdString();
  return true;
}

void Overwrite(const TagbinElement& stored, auto number) { stored.Overwrite(number); }
void Overwrite(const TagbinElement&, const char*) {}  // A string has no room to change.

}  // namespace

void BinaryXmlDoc::Clear() {
  node_index_ = kNoNode;
  decoder_ = std::make_shared<tagbin::TagbinDecoder>();
}

bool BinaryXmlDoc::LoadFile(const char* file_path) {
  Clear();
  return FinishLoad(file_path && decoder_->ReadFromFile(file_path));
}

bool BinaryXmlDoc::LoadBuffer(const char* data, std::size_t length) {
  Clear();
  return FinishLoad(decoder_->ReadFromBuffer(data, length));
}

bool BinaryXmlDoc::FinishLoad(bool is_read) {
  if (is_read) node_index_ = 0;
  return is_read;
}

const TagbinNode* BinaryXmlDoc::NodeAt(const Place& place) const {
  const TagbinNode* node = decoder_ ? decoder_->GetNodeByIndex(node_index_) : nullptr;
  if (node && place.path && *place.path) {
    tagbin::WalkPath(place.path, [&](std::string_view name) { return (node = node->GetChildByName(name)) != nullptr; });
  }
  return node && place.child ? node->GetChildByIndex(*place.child) : node;
}

const TagbinElement* BinaryXmlDoc::ValueAt(const Place& place) const {
  const TagbinNode* const node = NodeAt(place);
  if (!node) return nullptr;
  return place.attribute ? node->GetAttrByName(place.attribute) : &node->Text();
}

IXmlDoc* BinaryXmlDoc::DocFor(const TagbinNode* node) const {
  if (!node) return nullptr;
  BinaryXmlDoc* const document = New();
  document->node_index_ = node->Index();
  document->decoder_ = decoder_;
  return document;
}

int BinaryXmlDoc::GetChildCount(const char* path) {
  const TagbinNode* const node = NodeAt({path});
  return node ? static_cast<int>(node->Children().size()) : 0;
}

const char* BinaryXmlDoc::ElementName(const Place& place) {
  const TagbinNode* const node = NodeAt(place);
  return node ? node->Name() : nullptr;
}

bool BinaryXmlDoc::Read(const Place& place, Target target) {
  const TagbinElement* const stored = ValueAt(place);
  return stored && std::visit([&](auto* out) { return Convert(*stored, *out); }, target);
}

bool BinaryXmlDoc::ReadFloats(const Place& place, std::span<float> floats, std::size_t& count) {
  const TagbinElement* const stored = ValueAt(place);
  count = 0;
  return stored && stored->ToFloatArray(floats, count);
}

void BinaryXmlDoc::Write(const Place& place, Value value) {
  if (const TagbinElement* stored = ValueAt(place)) std::visit([&](auto each) { Overwrite(*stored, each); }, value);
}

}  // namespace halvo::utils
