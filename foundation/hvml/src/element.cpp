#include "hvml/element.h"

#include <memory>
#include <sstream>
#include <string_view>
#include <vector>

#include "tagbin/format.h"
#include "tagbin_element.h"
#include "tiny_xml_element.h"

namespace halvo::xml {
namespace {

template <class Kind>
Element* LoadRoot(std::string_view data) {
  auto root = std::make_unique<Kind>();
  return root->Load(data) ? root.release() : nullptr;
}

}  // namespace

Element::~Element() = default;

Element* Element::Create(const char* buffer, std::uint64_t length) {
  if (!buffer) return nullptr;
  const auto data = length == 0 ? std::string_view(buffer) : std::string_view(buffer, length);
  return tagbin::IsBinaryXml(data) ? LoadRoot<TagbinElement>(data) : LoadRoot<TinyXmlElement>(data);
}

Element* Element::CreateEmpty(const char* name) { return TinyXmlElement::MakeRoot(name).release(); }

Element* Element::ConvertTagbin(const Element* element) {
  const auto* text = dynamic_cast<const TinyXmlElement*>(element);
  if (!text) return nullptr;
  const std::vector<char> bytes = text->Encode();
  return bytes.empty() ? nullptr : Create(bytes.data(), bytes.size());
}

Element* Element::ConvertTiXml(const Element* element) {
  if (!element || !element->IsBinary()) return nullptr;
  std::ostringstream text;
  element->Print(text);
  return LoadRoot<TinyXmlElement>(text.view());
}

bool Element::HasChild() const { return GetChildCount() == 0; }

bool Element::IsRoot() const { return GetRoot() == this; }

}  // namespace halvo::xml
