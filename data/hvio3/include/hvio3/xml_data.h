#pragma once

#include <tinyxml2.h>

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "hvio3/stream.h"

namespace halvo::hvio3 {

/// An XML document that loads from text or from binary XML, and saves as text. It has no lock.
///
/// Nodes belong to the document, and last until they are removed or it is cleared or loaded. Where a parent or a start
/// may be null, that stands for the document. The destructor is not virtual: end an object as what it is.
class HVIO3_API XmlData {
 public:
  /// What `Load` and `Save` give for a file that does not open, a short transfer and malformed binary XML. Besides this
  /// they give 0, or the `tinyxml2::XMLError` of a malformed text.
  static constexpr int kFailed = 1;

  XmlData();
  ~XmlData();
  /// `other` is left fit only to be destroyed or assigned to.
  XmlData& operator=(XmlData&& other) noexcept;

  virtual void Clear();

  /// Clears, then reads from the stream's position on. Every element of binary XML gets a text, if only an empty one.
  virtual int Load(Stream& stream);
  /// Writes one attribute a line and indents with tabs.
  virtual int Save(Stream& stream);
  int Load(std::string_view path);
  int Save(std::string_view path);

  /// Whether there is no element.
  bool IsEmpty() const;

  tinyxml2::XMLElement* AddElement(const char* name, tinyxml2::XMLNode* parent = nullptr);

  /// Follows names that are joined by '/', each to the first child that has it; null when one is missing. An empty name
  /// is not skipped.
  tinyxml2::XMLElement* FindElement(const char* path, tinyxml2::XMLNode* start = nullptr) const;
  /// As `FindElement`, but adds what is missing.
  tinyxml2::XMLElement* GetElement(const char* path, tinyxml2::XMLNode* start = nullptr);

  /// Fills `list` with the children of that name, or with all for a null name. Here a null parent has none.
  static void GetChildElementList(std::vector<tinyxml2::XMLElement*>& list, tinyxml2::XMLNode* parent,
                                  const char* name = nullptr);

  /// Gives `parent` exactly `count` child elements and fills `list` with them, unless `list` has that size already. A
  /// new child is named by `name_format`, a printf format for its index as an `int`.
  void ResizeChildElementList(std::vector<tinyxml2::XMLElement*>& list, tinyxml2::XMLNode* parent, std::size_t count,
                              const char* name_format);

  /// A copy of a node of any document, which belongs to this one but is not attached yet; null for null.
  tinyxml2::XMLNode* DeepCloneElement(const tinyxml2::XMLNode* node);
  void RemoveElement(tinyxml2::XMLNode* node);

 protected:
  tinyxml2::XMLDocument& Document() const { return *document_; }

 private:
  tinyxml2::XMLNode* OrDocument(tinyxml2::XMLNode* node) const { return node ? node : document_.get(); }

  std::unique_ptr<tinyxml2::XMLDocument> document_;
};

}  // namespace halvo::hvio3
