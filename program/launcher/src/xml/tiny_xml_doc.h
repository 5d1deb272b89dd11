#pragma once

#include <tinyxml2.h>

#include <memory>

#include "xml/xml_doc.h"

namespace halvo::utils {

/// An element of an editable text document, taken from the `XmlDocPool`.
///
/// The object that loaded or created the document owns it, and only that one can parse, print and save. Those made from
/// it are good only while their elements exist. An object without an element acts as if no path reached anything.
class TinyXmlDoc final : public IXmlDoc {
 public:
  void Release() override;
  /// Deletes all the element's children.
  void Clear() override;

  /// For a child that the element lacks, this gives an object without an element.
  IXmlDoc* GetChildDoc(const char* path, int child) override;
  IXmlDoc* GetDoc(const char* path) override;
  bool GetChildDocs(const char* path, std::vector<IXmlDoc*>& documents) override;

  bool LoadFile(const char* file_path) override;
  /// Leaves out an XML declaration at the start.
  bool LoadBuffer(const char* data, std::size_t length) override;
  bool Create(const char* root_name) override;
  bool CreateWithDeclaration(const char* root_name, const char* version, const char* encoding,
                             const char* standalone) override;
  /// Writes the engine's layout, where `ToString` gives TinyXML-2's.
  bool SaveFile(const char* file_path) override;
  bool Parse(const char* text) override;
  const char* ToString() override;

  int GetAttrCount() override;
  int GetChildCount(const char* path) override;

  IXmlDoc* AddChild(const char* name) override;
  IXmlDoc* InsertSiblingAfter(const char* name) override;
  bool RemoveAttr(const char* path, const char* name) override;
  bool RemoveChildAt(const char* path, int child) override { return Remove(ElementAt({path, child})); }
  bool RemoveChild(const char* path) override { return Remove(ElementAt({path})); }
  bool RemoveSelf() override { return Remove(element_); }
  bool CopyChildrenIfEmpty(IXmlDoc* other) override;
  bool AppendChildren(IXmlDoc* other) override;
  bool CopyFrom(IXmlDoc* other) override;
  bool AttrsDiffer(IXmlDoc* other) override;

 private:
  friend class XmlDocPool;

  TinyXmlDoc() = default;
  ~TinyXmlDoc() override = default;

  bool Read(const Place& place, Target target) override;
  bool ReadFloats(const Place& place, std::span<float> floats, std::size_t& count) override;
  void Write(const Place& place, Value value) override;
  void Rename(const Place& place, const char* name) override;
  const char* ElementName(const Place& place) override;
  const char* AttributeName(int index) override;

  static IXmlDoc* DocFor(tinyxml2::XMLElement* element);
  /// Null unless `document` is a text document with an element.
  static const tinyxml2::XMLElement* ElementOf(const IXmlDoc* document);

  void StartDocument();
  void AddRoot(const char* name);
  tinyxml2::XMLElement* ElementAt(const Place& place) const;
  const tinyxml2::XMLAttribute* FirstAttribute() const { return element_ ? element_->FirstAttribute() : nullptr; }
  bool Remove(tinyxml2::XMLElement* element);

  std::unique_ptr<tinyxml2::XMLDocument> document_;
  tinyxml2::XMLElement* element_ = nullptr;
  std::unique_ptr<tinyxml2::XMLPrinter> printer_;  ///< Holds what `ToString` gave.
};

}  // namespace halvo::utils
