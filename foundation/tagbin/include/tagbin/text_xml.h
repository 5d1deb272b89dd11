// What the engine's XML documents share on their text side, over TinyXML-2.
#pragma once

#include <tinyxml2.h>

#include <cstddef>
#include <string_view>

namespace halvo::tagbin {

/// Prints into memory in the layout of the engine's files: tabs, one attribute a line, and a blank before "/>". Not
/// thread-safe.
class HVMLPrinter final : public tinyxml2::XMLPrinter {
 public:
  using XMLPrinter::VisitEnter;
  bool VisitEnter(const tinyxml2::XMLElement& element, const tinyxml2::XMLAttribute* attribute) override;
  void CloseElement(bool compact) override;

 private:
  void PrintSpace(int depth) override;
  void PrintAttribute(const tinyxml2::XMLAttribute& attribute);
};

/// What a printer holds, without its NUL.
std::string_view PrintedText(const tinyxml2::XMLPrinter& printer);

// These pass over comments and texts, and give null when there is no such element.

std::size_t CountChildElements(const tinyxml2::XMLNode& parent);
tinyxml2::XMLElement* ChildElementAt(tinyxml2::XMLNode& parent, std::size_t index);
tinyxml2::XMLElement* ChildElementNamed(tinyxml2::XMLNode& parent, std::string_view name);
/// Takes `ChildElementNamed` for each step of `WalkPath`.
tinyxml2::XMLElement* FollowPath(tinyxml2::XMLNode& start, std::string_view path);

/// The element's text without white space at either end, or null. The trailing part is cut from the document itself.
const char* TrimText(tinyxml2::XMLElement& element);

/// Splits a path of element names at each '/' and calls `step` with every part, the empty ones too, until it gives
/// false. Tells whether every step succeeded.
template <class Step>
bool WalkPath(std::string_view path, Step step) {
  for (std::size_t slash; (slash = path.find('/')) != path.npos; path.remove_prefix(slash + 1)) {
    if (!step(path.substr(0, slash))) return false;
  }
  return step(path);
}

}  // namespace halvo::tagbin
