#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "basekit/watcher_object.h"

namespace halvo::utils {

/// One element of a text or a binary XML document. End it with `Release`, or keep it in an `XmlDocHolder`. A document
/// and those made from it belong to one thread at a time.
///
/// A path is null or empty for the element itself, or else names joined by '/', each for the first child that has it.
/// A child index counts the child elements of what the path reaches. Attribute names are never null.
///
/// A reader that finds nothing, or something that does not convert, gives its fallback and false. The Get...String
/// readers also give false when they had to cut the text to fit `size`. A writer that finds nothing does nothing. What
/// a kind of document does not support gives false or null, and changes nothing.
class IXmlDoc : public WatcherObject {
 public:
  virtual void Release() = 0;
  virtual void Clear() = 0;

  // New documents, for the caller to release; null when the path reaches nothing.

  virtual IXmlDoc* GetChildDoc(const char* path, int child) = 0;
  virtual IXmlDoc* GetDoc(const char* path) = 0;
  /// Appends one for each child.
  virtual bool GetChildDocs(const char* path, std::vector<IXmlDoc*>& documents) = 0;

  // Whole documents. After loading or creating, this object stands for the root element.

  virtual bool LoadFile(const char* file_path) = 0;
  virtual bool LoadBuffer(const char* data, std::size_t length) = 0;
  virtual bool Create(const char* root_name) = 0;
  virtual bool CreateWithDeclaration(const char* root_name, const char* version, const char* encoding,
                                     const char* standalone) = 0;
  virtual bool SaveFile(const char* file_path) = 0;
  virtual bool Parse(const char* text) = 0;
  /// The text is valid until the next call, or until `Release`.
  virtual const char* ToString() = 0;

  // Reading the element that the path reaches. Only binary documents read floats; `count` is 0 on failure.

  bool GetName(std::string& name, const char* fallback);

  bool GetTextFloats(const char* path, std::span<float> floats, std::size_t& count);
  bool GetTextBool(const char* path, bool& value, bool fallback);
  bool GetTextFloat(const char* path, float& value, float fallback);
  bool GetTextInt(const char* path, std::int32_t& value, std::int32_t fallback);
  bool GetTextString(const char* path, char* buffer, std::size_t size, const char* fallback);
  bool CopyTextString(const char* path, std::string& text, const char* fallback);

  bool GetAttrFloats(const char* path, const char* name, std::span<float> floats, std::size_t& count);
  bool GetAttrBool(const char* path, const char* name, bool& value, bool fallback);
  bool GetAttrFloat(const char* path, const char* name, float& value, float fallback);
  bool GetAttrUInt64(const char* path, const char* name, std::uint64_t& value, std::uint64_t fallback);
  bool GetAttrUInt(const char* path, const char* name, std::uint32_t& value, std::uint32_t fallback);
  bool GetAttrInt(const char* path, const char* name, std::int32_t& value, std::int32_t fallback);
  bool GetAttrString(const char* path, const char* name, char* buffer, std::size_t size, const char* fallback);
  bool CopyAttrString(const char* path, const char* name, std::string& text, const char* fallback);
  bool HasAttr(const char* path, const char* name);

  // A text document counts the attributes of its own element. A binary one counts the attribute names of the whole
  // file, so its element may have no value for an index.

  virtual int GetAttrCount() = 0;
  bool GetAttrNameAt(int index, std::string& name, const char* fallback);
  bool GetAttrValueAt(int index, std::string& text, const char* fallback);

  // Reading a child

  virtual int GetChildCount(const char* path) = 0;
  bool GetChildName(const char* path, int child, char* buffer, std::size_t size, const char* fallback);
  bool CopyChildName(const char* path, int child, std::string& name, const char* fallback);

  bool GetChildTextFloats(const char* path, int child, std::span<float> floats, std::size_t& count);
  bool GetChildTextBool(const char* path, int child, bool& value, bool fallback);
  bool GetChildTextFloat(const char* path, int child, float& value, float fallback);
  bool GetChildTextInt(const char* path, int child, std::int32_t& value, std::int32_t fallback);
  bool CopyChildTextString(const char* path, int child, std::string& text, const char* fallback);

  bool GetChildAttrFloats(const char* path, int child, const char* name, std::span<float> floats, std::size_t& count);
  bool GetChildAttrBool(const char* path, int child, const char* name, bool& value, bool fallback);
  bool GetChildAttrFloat(const char* path, int child, const char* name, float& value, float fallback);
  bool GetChildAttrInt(const char* path, int child, const char* name, std::int32_t& value, std::int32_t fallback);
  bool GetChildAttrString(const char* path, int child, const char* name, char* buffer, std::size_t size,
                          const char* fallback);
  bool CopyChildAttrString(const char* path, int child, const char* name, std::string& text, const char* fallback);
  bool ChildHasAttr(const char* path, int child, const char* name);

  // Writing. A text document adds a missing attribute; setting the text of an element that does not begin with one
  // deletes all its children. A binary document only overwrites a number or a bool that is stored as that very type.

  void SetName(const char* name);
  void SetTextBool(const char* path, bool value);
  void SetTextFloat(const char* path, float value);
  void SetTextInt(const char* path, std::int32_t value);
  void SetTextString(const char* path, const char* text);
  void SetAttrBool(const char* path, const char* name, bool value);
  void SetAttrFloat(const char* path, const char* name, float value);
  void SetAttrUInt64(const char* path, const char* name, std::uint64_t value);
  void SetAttrUInt(const char* path, const char* name, std::uint32_t value);
  void SetAttrInt(const char* path, const char* name, std::int32_t value);
  void SetAttrString(const char* path, const char* name, const char* text);

  void SetChildName(const char* path, int child, const char* name);
  void SetChildTextBool(const char* path, int child, bool value);
  void SetChildTextFloat(const char* path, int child, float value);
  void SetChildTextInt(const char* path, int child, std::int32_t value);
  void SetChildTextString(const char* path, int child, const char* text);
  void SetChildAttrBool(const char* path, int child, const char* name, bool value);
  void SetChildAttrFloat(const char* path, int child, const char* name, float value);
  void SetChildAttrInt(const char* path, int child, const char* name, std::int32_t value);
  void SetChildAttrString(const char* path, int child, const char* name, const char* text);

  // Editing and comparing, for text documents only; that goes for `other` too.

  virtual IXmlDoc* AddChild(const char* name) = 0;
  virtual IXmlDoc* InsertSiblingAfter(const char* name) = 0;
  virtual bool RemoveAttr(const char* path, const char* name) = 0;
  virtual bool RemoveChildAt(const char* path, int child) = 0;
  virtual bool RemoveChild(const char* path) = 0;
  /// Leaves this object without an element.
  virtual bool RemoveSelf() = 0;
  virtual bool CopyChildrenIfEmpty(IXmlDoc* other) = 0;
  virtual bool AppendChildren(IXmlDoc* other) = 0;
  /// Sets the attributes of `other` here, and appends copies of its children.
  virtual bool CopyFrom(IXmlDoc* other) = 0;
  /// Order counts. True when `other` is null or binary.
  virtual bool AttrsDiffer(IXmlDoc* other) = 0;

 protected:
  // The typed readers and writers above come down to these few operations.

  /// Names an element, and in it either an attribute or the text.
  struct Place {
    const char* path = nullptr;
    std::optional<int> child = {};
    const char* attribute = nullptr;
  };

  using Target = std::variant<bool*, float*, std::int32_t*, std::uint32_t*, std::uint64_t*, std::string*>;
  using Value = std::variant<bool, float, std::int32_t, std::uint32_t, std::uint64_t, const char*>;

  ~IXmlDoc() override = default;

  virtual bool Read(const Place& place, Target target) = 0;
  virtual bool ReadFloats(const Place& place, std::span<float> floats, std::size_t& count) = 0;
  virtual void Write(const Place& place, Value value) = 0;
  virtual void Rename(const Place& place, const char* name) = 0;
  /// Both give null when there is none.
  virtual const char* ElementName(const Place& place) = 0;
  virtual const char* AttributeName(int index) = 0;

  template <class T>
  bool ReadOr(const Place& place, T& value, T fallback) {
    const bool found = Read(place, &value);
    if (!found) value = fallback;
    return found;
  }

 private:
  bool ReadText(const Place& place, std::string& text, const char* fallback);
  bool ReadText(const Place& place, char* buffer, std::size_t size, const char* fallback);
  bool Exists(const Place& place);
};

}  // namespace halvo::utils
