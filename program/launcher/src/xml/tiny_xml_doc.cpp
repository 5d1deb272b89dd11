#include "xml/tiny_xml_doc.h"

#include <string_view>

#include "basekit/log.h"
#include "tagbin/files.h"
#include "tagbin/text_xml.h"
#include "utils/file_system.h"
#include "utils/path.h"
#include "xml/value_text.h"
#include "xml/xml_doc_pool.h"

namespace halvo::utils {
namespace {

using tinyxml2::XMLAttribute;
using tinyxml2::XMLElement;
using tinyxml2::XMLNode;

/// A declaration that never ends is left in, for the parser to refuse.
const char* SkipDeclaration(const std::string& text) {
  constexpr std::string_view kEnd = "?>";
  const std::size_t end = text.starts_with("<?") ? text.find(kEnd) : text.npos;
  return text.c_str() + (end == text.npos ? 0 : end + kEnd.size());
}

std::string Declaration(const char* version, const char* encoding, const char* standalone) {
  const auto field = [](const char* name, const char* value) { return name + ("=\"" + FormatValue(value) + "\" "); };
  const bool has_standalone = standalone && *standalone;
  return "<?xml " + field("version", version) + field("encoding", encoding) +
         (has_standalone ? field("standalone", standalone) : "") + "?>";
}

void SetText(XMLElement& element, const char* text) {
  if (!element.FirstChild() || !element.FirstChild()->ToText()) element.DeleteChildren();
  element.SetText(text);
}

}  // namespace

void TinyXmlDoc::Release() { XmlDocPool::Instance().GiveBack(this); }

// Whole documents

void TinyXmlDoc::StartDocument() {
  element_ = nullptr;
  document_ = std::make_unique<tinyxml2::XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE);
}

void TinyXmlDoc::AddRoot(const char* name) {
  element_ = document_->NewElement(name);
  document_->InsertEndChild(element_);
}

bool TinyXmlDoc::LoadFile(const char* file_path) {
  if (!file_path || !PathExists(file_path)) return false;
  const std::string text = tagbin::ReadWholeFile(file_path).value_or("");
  StartDocument();
  return Parse(text.c_str());
}

bool TinyXmlDoc::LoadBuffer(const char* data, std::size_t length) {
  const std::string text = data ? std::string(data, length) : std::string();
  StartDocument();
  return Parse(SkipDeclaration(text));
}

bool TinyXmlDoc::Parse(const char* text) {
  if (!document_) return false;
  element_ = nullptr;
  if (document_->Parse(text) != tinyxml2::XML_SUCCESS) {
    LogError("TinyXml parse error : %s row %d", document_->ErrorStr(), document_->ErrorLineNum());
    return false;
  }
  element_ = document_->FirstChildElement();
  return true;
}

bool TinyXmlDoc::Create(const char* root_name) {
  StartDocument();
  if (root_name) AddRoot(root_name);
  return true;
}

bool TinyXmlDoc::CreateWithDeclaration(const char* root_name, const char* version, const char* encoding,
                                       const char* standalone) {
  StartDocument();
  if (root_name) {
    document_->Parse(Declaration(version, encoding, standalone).c_str());
    AddRoot(root_name);
  }
  return true;
}

bool TinyXmlDoc::SaveFile(const char* file_path) {
  if (!document_) return false;
  tagbin::HVMLPrinter printer;
  document_->Print(&printer);
  return tagbin::WriteWholeFile(NormalizeDirectory(file_path), tagbin::PrintedText(printer));
}

const char* TinyXmlDoc::ToString() {
  if (!document_) return nullptr;
  printer_ = std::make_unique<tinyxml2::XMLPrinter>();
  document_->Print(printer_.get());
  return printer_->CStr();
}

// Finding elements

XMLElement* TinyXmlDoc::ElementAt(const Place& place) const {
  XMLElement* const reached =
      element_ && place.path && *place.path ? tagbin::FollowPath(*element_, place.path) : element_;
  if (!reached || !place.child) return reached;
  return *place.child < 0 ? nullptr : tagbin::ChildElementAt(*reached, *place.child);
}

IXmlDoc* TinyXmlDoc::DocFor(XMLElement* element) {
  TinyXmlDoc* const document = XmlDocPool::Instance().Take();
  if (document) document->element_ = element;
  return document;
}

const XMLElement* TinyXmlDoc::ElementOf(const IXmlDoc* document) {
  const auto* text_document = dynamic_cast<const TinyXmlDoc*>(document);
  return text_document ? text_document->element_ : nullptr;
}

IXmlDoc* TinyXmlDoc::GetDoc(const char* path) {
  XMLElement* const element = ElementAt({path});
  return element ? DocFor(element) : nullptr;
}

IXmlDoc* TinyXmlDoc::GetChildDoc(const char* path, int child) {
  return ElementAt({path}) ? DocFor(ElementAt({path, child})) : nullptr;
}

bool TinyXmlDoc::GetChildDocs(const char* path, std::vector<IXmlDoc*>& documents) {
  XMLElement* const parent = ElementAt({path});
  if (!parent) return false;
  for (XMLElement* child = parent->FirstChildElement(); child; child = child->NextSiblingElement()) {
    IXmlDoc* const document = DocFor(child);
    if (!document) return false;
    documents.push_back(document);
  }
  return true;
}

int TinyXmlDoc::GetChildCount(const char* path) {
  const XMLElement* const element = ElementAt({path});
  return element ? static_cast<int>(tagbin::CountChildElements(*element)) : 0;
}

// Names and values

int TinyXmlDoc::GetAttrCount() {
  int count = 0;
  for (const XMLAttribute* attribute = FirstAttribute(); attribute; attribute = attribute->Next()) ++count;
  return count;
}

const char* TinyXmlDoc::AttributeName(int index) {
  for (const XMLAttribute* attribute = FirstAttribute(); attribute && index >= 0; attribute = attribute->Next()) {
    if (index-- == 0) return attribute->Name();
  }
  return nullptr;
}

const char* TinyXmlDoc::ElementName(const Place& place) {
  const XMLElement* const element = ElementAt(place);
  return element ? element->Name() : nullptr;
}

void TinyXmlDoc::Rename(const Place& place, const char* name) {
  if (XMLElement* element = ElementAt(place)) element->SetName(name);
}

bool TinyXmlDoc::Read(const Place& place, Target target) {
  XMLElement* const element = ElementAt(place);
  if (!element) return false;
  const char* const text = place.attribute ? element->Attribute(place.attribute) : tagbin::TrimText(*element);
  return text && std::visit([text](auto* out) { return ParseValue(text, *out); }, target);
}

bool TinyXmlDoc::ReadFloats(const Place&, std::span<float>, std::size_t& count) {
  count = 0;
  return false;
}

void TinyXmlDoc::Write(const Place& place, Value value) {
  XMLElement* const element = ElementAt(place);
  if (!element) return;
  const std::string text = std::visit([](auto each) { return FormatValue(each); }, value);
  if (place.attribute) {
    element->SetAttribute(place.attribute, text.c_str());
  } else {
    SetText(*element, text.c_str());
  }
}

// Editing and comparing

void TinyXmlDoc::Clear() {
  if (element_) element_->DeleteChildren();
}

IXmlDoc* TinyXmlDoc::AddChild(const char* name) {
  return element_ ? DocFor(element_->InsertNewChildElement(name)) : nullptr;
}

IXmlDoc* TinyXmlDoc::InsertSiblingAfter(const char* name) {
  if (!element_) return nullptr;
  XMLElement* const sibling = element_->GetDocument()->NewElement(name);
  element_->Parent()->InsertAfterChild(element_, sibling);
  return DocFor(sibling);
}

bool TinyXmlDoc::RemoveAttr(const char* path, const char* name) {
  if (!HasAttr(path, name)) return false;
  ElementAt({path})->DeleteAttribute(name);
  return true;
}

bool TinyXmlDoc::Remove(XMLElement* element) {
  if (!element) return false;
  if (element == element_) element_ = nullptr;
  element->Parent()->DeleteChild(element);
  return true;
}

bool TinyXmlDoc::CopyChildrenIfEmpty(IXmlDoc* other) {
  return element_ && element_->NoChildren() && AppendChildren(other);
}

bool TinyXmlDoc::AppendChildren(IXmlDoc* other) {
  const XMLElement* const source = ElementOf(other);
  if (!element_ || !source) return false;

  // The copy is complete before anything is appended, because the source may be this element or hold it.
  XMLNode* const copy = source->DeepClone(element_->GetDocument());
  while (XMLNode* child = copy->FirstChild()) element_->InsertEndChild(child);
  element_->GetDocument()->DeleteNode(copy);
  return true;
}

bool TinyXmlDoc::CopyFrom(IXmlDoc* other) {
  if (!AppendChildren(other)) return false;
  for (const XMLAttribute* attribute = ElementOf(other)->FirstAttribute(); attribute; attribute = attribute->Next()) {
    SetAttrString(nullptr, attribute->Name(), attribute->Value());
  }
  return true;
}

bool TinyXmlDoc::AttrsDiffer(IXmlDoc* other) {
  const auto* text_document = dynamic_cast<const TinyXmlDoc*>(other);
  if (!text_document) return true;

  const XMLAttribute* ours = FirstAttribute();
  const XMLAttribute* theirs = text_document->FirstAttribute();
  for (; ours && theirs; ours = ours->Next(), theirs = theirs->Next()) {
    if (std::string_view(ours->Name()) != theirs->Name() || std::string_view(ours->Value()) != theirs->Value()) break;
  }
  return ours || theirs;
}

}  // namespace halvo::utils
