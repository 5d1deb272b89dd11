#pragma once

#include <memory>

#include "tagbin/decoder.h"
#include "xml/xml_doc.h"

namespace halvo::utils {

/// An element of a binary document. Documents made from it share its data, so they may outlive it.
class BinaryXmlDoc final : public IXmlDoc {
 public:
  /// An empty document, for the caller to release.
  static BinaryXmlDoc* New() { return new BinaryXmlDoc; }

  void Release() override { delete this; }
  /// Lets go of the data. The documents that share it keep it.
  void Clear() override;

  IXmlDoc* GetChildDoc(const char* path, int child) override { return DocFor(NodeAt({path, child})); }
  IXmlDoc* GetDoc(const char* path) override { return DocFor(NodeAt({path})); }
  bool LoadFile(const char* file_path) override;
  bool LoadBuffer(const char* data, std::size_t length) override;
  bool SaveFile(const char* file_path) override { return decoder_ && file_path && decoder_->Save(file_path); }
  int GetAttrCount() override { return decoder_ ? decoder_->GetAttrCount() : 0; }
  int GetChildCount(const char* path) override;

  // Not supported

  bool GetChildDocs(const char*, std::vector<IXmlDoc*>&) override { return false; }
  bool Create(const char*) override { return false; }
  bool CreateWithDeclaration(const char*, const char*, const char*, const char*) override { return false; }
  bool Parse(const char*) override { return false; }
  const char* ToString() override { return nullptr; }
  IXmlDoc* AddChild(const char*) override { return nullptr; }
  IXmlDoc* InsertSiblingAfter(const char*) override { return nullptr; }
  bool RemoveAttr(const char*, const char*) override { return false; }
  bool RemoveChildAt(const char*, int) override { return false; }
  bool RemoveChild(const char*) override { return false; }
  bool RemoveSelf() override { return false; }
  bool CopyChildrenIfEmpty(IXmlDoc*) override { return false; }
  bool AppendChildren(IXmlDoc*) override { return false; }
  bool CopyFrom(IXmlDoc*) override { return false; }
  bool AttrsDiffer(IXmlDoc*) override { return false; }

 private:
  static constexpr int kNoNode = -1;

  BinaryXmlDoc() = default;
  ~BinaryXmlDoc() override = default;

  bool Read(const Place& place, Target target) override;
  bool ReadFloats(const Place& place, std::span<float> floats, std::size_t& count) override;
  void Write(const Place& place, Value value) override;
  void Rename(const Place&, const char*) override {}
  const char* ElementName(const Place& place) override;
  const char* AttributeName(int index) override { return decoder_ ? decoder_->GetAttrNameByIndex(index) : nullptr; }

  /// Stands on the root if the data was read.
  bool FinishLoad(bool is_read);
  const tagbin::TagbinNode* NodeAt(const Place& place) const;
  const tagbin::TagbinElement* ValueAt(const Place& place) const;
  IXmlDoc* DocFor(const tagbin::TagbinNode* node) const;

  int node_index_ = kNoNode;
  std::shared_ptr<tagbin::TagbinDecoder> decoder_;
};

}  // namespace halvo::utils
