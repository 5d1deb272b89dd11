#pragma once

#include <cstddef>
#include <string_view>

#include "xml/xml_doc.h"

namespace halvo::utils {

/// Holds an XML document, or none, and releases it if it owns it.
class XmlDocHolder {
 public:
  XmlDocHolder() = default;
  explicit XmlDocHolder(IXmlDoc* document, bool owned = true) : document_(document), owned_(owned) {}
  XmlDocHolder(XmlDocHolder&& other) noexcept;
  XmlDocHolder& operator=(XmlDocHolder other) noexcept;
  ~XmlDocHolder();

  explicit operator bool() const { return document_ != nullptr; }
  IXmlDoc* Get() const { return document_; }
  IXmlDoc* operator->() const { return document_; }

  /// Each replaces what is held with an empty document of its kind.
  void NewBinaryDoc();
  void NewTextDoc();

  // A holder without a document first makes one: binary for data that starts as binary XML does, else text. A holder
  // that has one keeps its kind.

  bool OpenFile(const char* file_path);
  bool OpenBuffer(const char* data, std::size_t length);
  bool Create(const char* root_name);
  bool CreateWithDeclaration(const char* root_name, const char* version, const char* encoding, const char* standalone);

  /// The result must go before this holder does.
  XmlDocHolder AddChild(const char* name);

 private:
  /// Whether there is a document afterwards.
  bool EnsureDocumentFor(std::string_view data);

  IXmlDoc* document_ = nullptr;
  bool owned_ = false;
};

}  // namespace halvo::utils
