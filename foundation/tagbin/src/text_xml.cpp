/*
 * Prints TinyXML-2 documents with each attribute on a line of its own, and offers helpers that
 * look up child elements and trim text in such a tree. The look-ups compare sibling elements in
 * document order and give null when none fits.
 */
#include "tagbin/text_xml.h"

#include <algorithm>

#include "escape.h"

namespace halvo::tagbin {
namespace {

constexpr std::string_view kWhiteSpace = " \t\n\r";

/// The characters that TinyXML-2 escapes in an attribute.
constexpr std::string_view kAttributeMarkup = "\"&'<>";

}  // namespace

// TinyXML-2's PushAttribute is not virtual, so the opening of an element is printed here.
bool HVMLPrinter::VisitEnter(const tinyxml2::XMLElement& element, const tinyxml2::XMLAttribute* attribute) {
  OpenElement(element.Name());
  for (; attribute; attribute = attribute->Next()) PrintAttribute(*attribute);
  return true;
}

void HVMLPrinter::CloseElement(bool compact) {
  // The flag is still set only if nothing was printed inside the element, so an empty one ends in
  // " />".
  if (_elementJustOpened) Putc(' ');
  XMLPrinter::CloseElement(compact);
}

void HVMLPrinter::PrintSpace(int depth) {
  for (int i = 0; i < depth; ++i) Putc('\t');
}

void HVMLPrinter::PrintAttribute(const tinyxml2::XMLAttribute& attribute) {
  Putc('\n');
  // `OpenElement` has already pushed the element's name, so the attributes of the root are
  // indented by one tab.
  PrintSpace(_stack.Size());
  Write(attribute.Name());
  Write("=\"");
  Escape(attribute.Value(), kAttributeMarkup, [this](std::string_view piece) { Write(piece.data(), piece.size()); });
  Putc('"');
}

std::string_view PrintedText(const tinyxml2::XMLPrinter& printer) {
  // `CStrSize` counts the terminating zero. The view points into the printer's buffer, so it must
  // not be used after more is printed or the printer is gone.
  return {printer.CStr(), static_cast<std::size_t>(printer.CStrSize() - 1)};
}

std::size_t CountChildElements(const tinyxml2::XMLNode& parent) {
  std::size_t count = 0;
  for (auto* child = parent.FirstChildElement(); child; child = child->NextSiblingElement()) ++count;
  return count;
}

tinyxml2::XMLElement* ChildElementAt(tinyxml2::XMLNode& parent, std::size_t index) {
  auto* child = parent.FirstChildElement();
  for (; child && index > 0; --index) child = child->NextSiblingElement();
  return child;
}

tinyxml2::XMLElement* ChildElementNamed(tinyxml2::XMLNode& parent, std::string_view name) {
  auto* child = parent.FirstChildElement();
  while (child && child->Name() != name) child = child->NextSiblingElement();
  return child;
}

tinyxml2::XMLElement* FollowPath(tinyxml2::XMLNode& start, std::string_view path) {
  tinyxml2::XMLNode* node = &start;
  const auto descend = [&](std::string_view name) { return (node = ChildElementNamed(*node, name)) != nullptr; };
  // A name that is not found leaves `node` null, so it is read only after a successful walk.
  // `ToElement` gives null if the walk ends on a document.
  return WalkPath(path, descend) ? node->ToElement() : nullptr;
}

const char* TrimText(tinyxml2::XMLElement& element) {
  // The document owns this text. Cutting it where it lies keeps the pointers of earlier calls good.
  char* const stored = const_cast<char*>(element.GetText());
  if (!stored) return nullptr;
  const std::string_view text = stored;
  // For " ab " the end is 3 and the result points at "ab". For nothing but white space `npos + 1`
  // wraps to 0, so the text is cut to nothing and the `min` below picks 0 over `npos`.
  const std::size_t end = text.find_last_not_of(kWhiteSpace) + 1;
  if (end < text.size()) stored[end] = '\0';
  return stored + std::min(text.find_first_not_of(kWhiteSpace), end);
}

}  // namespace halvo::tagbin
