#pragma once

#include <cstddef>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tagbin/element.h"

namespace halvo::tagbin {

/// One XML element. It belongs to its decoder, as does everything that it gives out. Lookups give null for nothing.
class TagbinNode {
 public:
  /// The position in the decoder's table of nodes.
  int Index() const { return index_; }
  const char* Name() const { return name_; }
  /// An element without text has the empty string.
  const TagbinElement& Text() const { return text_; }

  std::span<const TagbinNode> Children() const { return {children_, static_cast<std::size_t>(child_count_)}; }
  const TagbinNode* GetChildByIndex(int index) const;
  const TagbinNode* GetChildByName(std::string_view name) const;

  /// Of attributes that were stored under one name, the last value stands in the first one's place.
  std::span<const TagbinElement> Attributes() const { return attributes_; }
  const TagbinElement* GetAttrByName(std::string_view name) const;
  std::vector<const char*> GetAllAttrNames() const;

 private:
  friend class Parser;

  const char* name_ = nullptr;
  const TagbinNode* children_ = nullptr;
  int index_ = 0;
  int child_count_ = 0;
  std::span<const TagbinElement> attributes_;
  TagbinElement text_;
};

/// A binary XML document. It keeps the bytes and an index into them; no name or value is copied.
///
/// Reading checks the whole document, so nothing fails later. A failed read leaves the decoder empty. Any number of
/// threads may use the nodes while none overwrites a value.
class TagbinDecoder {
 public:
  TagbinDecoder() = default;
  TagbinDecoder(const TagbinDecoder&) = delete;
  TagbinDecoder& operator=(const TagbinDecoder&) = delete;

  /// Copies the bytes. A document without nodes is valid.
  bool ReadFromBuffer(const char* data, std::size_t length);
  bool ReadFromFile(const char* path);
  /// Takes the bytes over.
  bool Read(std::string data);

  /// The document as it was read, with the values that were overwritten since, and without what followed it.
  std::string_view Bytes() const { return buffer_; }
  /// Writes `Bytes`. False for an empty decoder.
  bool Save(const char* path) const;

  /// Breadth first, starting with the root.
  std::span<const TagbinNode> Nodes() const { return nodes_; }
  int GetNodeSize() const { return static_cast<int>(nodes_.size()); }
  const TagbinNode* GetNodeByIndex(int index) const;

  /// The one table of attribute names that all nodes share.
  int GetAttrCount() const { return static_cast<int>(attribute_names_.size()); }
  const char* GetAttrNameByIndex(int index) const;

  /// Appends the XML text of `node` and all below it, indented as if it stood `depth` levels down.
  void dfs(const TagbinNode* node, std::string& out, int depth) const;
  void dfs(const TagbinNode* node, std::ostream& out, int depth) const;

 private:
  friend class Parser;

  void Clear();

  std::string buffer_;
  std::vector<const char*> attribute_names_;
  std::vector<TagbinNode> nodes_;
  std::vector<TagbinElement> attributes_;
};

}  // namespace halvo::tagbin
