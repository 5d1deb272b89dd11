#include "tiny_xml_element.h"

#include <ostream>
#include <sstream>

#include "char_array.h"
#include "hvlogbase/log.h"
#include "platform/locale.h"
#include "tagbin/encoder.h"
#include "tagbin/files.h"
#include "tagbin/text_xml.h"

namespace halvo::xml {

using tinyxml2::XMLElement;

std::unique_ptr<TinyXmlElement> TinyXmlElement::MakeRoot(const char* name) {
  auto tree = std::make_unique<Tree>();
  XMLElement* const node = tree->document.NewElement(name);
  auto root = std::make_unique<TinyXmlElement>();
  root->BecomeRoot(std::move(tree), node);
  return root;
}

bool TinyXmlElement::Load(std::string_view text) {
  if (root_) {
    log::LogError(LogChannel, "TinyXmlElement is not empty");
    return false;
  }
  auto tree = std::make_unique<Tree>();
  tinyxml2::XMLDocument& document = tree->document;
  if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
    log::LogError(LogChannel, "TinyXml parse error : %s row %d", document.ErrorStr(), document.ErrorLineNum());
    return false;
  }
  XMLElement* const node = document.RootElement();
  if (!node) {
    log::LogError(LogChannel, "Xml element without anty element!");
    return false;
  }
  BecomeRoot(std::move(tree), node);
  return true;
}

void TinyXmlElement::BecomeRoot(std::unique_ptr<Tree> tree, XMLElement* node) {
  root_ = this;
  node_ = node;
  tree_ = std::move(tree);
}

std::vector<char> TinyXmlElement::Encode() const {
  tinyxml2::XMLDocument copy;
  if (!IsRoot()) copy.InsertEndChild(node_->DeepClone(&copy));
  std::vector<char> bytes;
  tagbin::TagbinEncoder().Convert(IsRoot() ? &tree_->document : &copy, bytes);
  return bytes;
}

Element* TinyXmlElement::Clone() const {
  auto tree = std::make_unique<Tree>();
  XMLElement* const node = node_->DeepClone(&tree->document)->ToElement();
  auto root = std::make_unique<TinyXmlElement>();
  root->BecomeRoot(std::move(tree), node);
  return root.release();
}

void TinyXmlElement::Print(std::ostream& out) const {
  tinyxml2::XMLPrinter printer;
  node_->Accept(&printer);
  out << tagbin::PrintedText(printer);
}

bool TinyXmlElement::Save(const char* path) const {
  std::ostringstream text;
  Print(text);
  return tagbin::WriteWholeFile(path, text.view());
}

Element* TinyXmlElement::ElementFor(XMLElement* node) const {
  if (!node) return nullptr;
  if (node == root_->node_) return root_;
  return &root_->tree_->elements.try_emplace(node, root_, node).first->second;
}

XMLElement* TinyXmlElement::NodeAt(const char* path) const {
  XMLElement* node = node_;
  tagbin::WalkPath(path, [&](std::string_view name) {
    if (!name.empty()) node = tagbin::ChildElementNamed(*node, name);
    return node != nullptr;
  });
  return node == node_ ? nullptr : node;
}

Element* TinyXmlElement::GetChild(const char* name) { return ElementFor(node_->FirstChildElement(name)); }
Element* TinyXmlElement::GetChildAt(std::uint64_t index) { return ElementFor(tagbin::ChildElementAt(*node_, index)); }
std::uint64_t TinyXmlElement::GetChildCount() const { return tagbin::CountChildElements(*node_); }
Element* TinyXmlElement::FindByPath(const char* path) { return ElementFor(NodeAt(path)); }

// TinyXML-2 accepts several elements at the top of a document, but the root stands alone.
Element* TinyXmlElement::GetParent() { return IsRoot() ? nullptr : ElementFor(node_->Parent()->ToElement()); }
Element* TinyXmlElement::GetPrevSibling() { return IsRoot() ? nullptr : ElementFor(node_->PreviousSiblingElement()); }
Element* TinyXmlElement::GetNextSibling() { return IsRoot() ? nullptr : ElementFor(node_->NextSiblingElement()); }

Element* TinyXmlElement::AddChild(const char* name) { return ElementFor(node_->InsertNewChildElement(name)); }

void TinyXmlElement::RemoveChild(const char* name) { Remove(node_->FirstChildElement(name)); }
void TinyXmlElement::RemoveByPath(const char* path) { Remove(NodeAt(path)); }

void TinyXmlElement::RemoveAllChildren() {
  while (XMLElement* child = node_->LastChildElement()) Remove(child);
}

void TinyXmlElement::Remove(XMLElement* node) {
  if (!node) return;
  Forget(*node);
  node->Parent()->DeleteChild(node);
}

void TinyXmlElement::Forget(const XMLElement& node) {
  root_->tree_->elements.erase(&node);
  for (auto* child = node.FirstChildElement(); child; child = child->NextSiblingElement()) Forget(*child);
}

const char* TinyXmlElement::GetText() { return tagbin::TrimText(*node_); }

bool TinyXmlElement::GetFloat(const char* name, float* out, float fallback) const {
  const platform::CLocaleScope c_locale;
  return Query(name, out, fallback);
}

bool TinyXmlElement::GetCharArray(const char* name, char* out, const char* fallback) const {
  const char* const value = node_->Attribute(name);
  FillCharArray(out, value ? value : fallback);
  return value != nullptr;
}

void TinyXmlElement::GetString(const char* name, std::string& out, const std::string& fallback) const {
  const char* const value = node_->Attribute(name);
  out = value ? value : fallback;
}

bool TinyXmlElement::SetFloat(const char* name, float value) {
  const platform::CLocaleScope c_locale;
  return Set(name, value);
}

}  // namespace halvo::xml
