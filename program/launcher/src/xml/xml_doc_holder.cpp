/*
 * Lets callers open or build XML without first choosing between the text and the binary kind. The
 * opening and creating calls go through `EnsureDocumentFor`, which makes a document only where
 * none is held, and then hand the work to that document. Whatever replaces the held document goes
 * through the assignment operator, which also releases an owned predecessor.
 */
#include "xml/xml_doc_holder.h"

#include <utility>

#include "tagbin/files.h"
#include "tagbin/format.h"
#include "xml/binary_xml_doc.h"
#include "xml/tiny_xml_doc.h"
#include "xml/xml_doc_pool.h"

namespace halvo::utils {

XmlDocHolder::XmlDocHolder(XmlDocHolder&& other) noexcept
    : document_(std::exchange(other.document_, nullptr)), owned_(other.owned_) {}

// The swap moves the old document into the by-value parameter, whose destructor then releases it
// if it was owned.
XmlDocHolder& XmlDocHolder::operator=(XmlDocHolder other) noexcept {
  std::swap(document_, other.document_);
  std::swap(owned_, other.owned_);
  return *this;
}

XmlDocHolder::~XmlDocHolder() {
  if (document_ && owned_) document_->Release();
}

void XmlDocHolder::NewBinaryDoc() { *this = XmlDocHolder(BinaryXmlDoc::New()); }

void XmlDocHolder::NewTextDoc() { *this = XmlDocHolder(XmlDocPool::Instance().Take()); }

bool XmlDocHolder::EnsureDocumentFor(std::string_view data) {
  if (document_) return true;
  if (tagbin::IsBinaryXml(data)) {
    NewBinaryDoc();
  } else {
    NewTextDoc();
  }
  return document_ != nullptr;
}

bool XmlDocHolder::OpenFile(const char* file_path) {
  if (document_) return document_->LoadFile(file_path);
  // The bytes decide the kind, so they are read before there is a document, and the same bytes are
  // then parsed.
  const auto data = file_path ? tagbin::ReadWholeFile(file_path) : std::nullopt;
  return data && OpenBuffer(data->data(), data->size());
}

bool XmlDocHolder::OpenBuffer(const char* data, std::size_t length) {
  // Null data is examined as zero bytes, whatever `length` says.
  return EnsureDocumentFor({data, data ? length : 0}) && document_->LoadBuffer(data, length);
}

bool XmlDocHolder::Create(const char* root_name) { return EnsureDocumentFor("") && document_->Create(root_name); }

bool XmlDocHolder::CreateWithDeclaration(const char* root_name, const char* version, const char* encoding,
                                         const char* standalone) {
  return EnsureDocumentFor("") && document_->CreateWithDeclaration(root_name, version, encoding, standalone);
}

XmlDocHolder XmlDocHolder::AddChild(const char* name) {
  return XmlDocHolder(document_ ? document_->AddChild(name) : nullptr);
}

}  // namespace halvo::utils
