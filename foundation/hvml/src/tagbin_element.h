#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "hvml/element.h"
#include "tagbin/decoder.h"

namespace halvo::xml {

/// An element of a binary document, in which only numbers and bools can change.
class TagbinElement final : public Element {
 public:
  /// Of no use until `Load` has succeeded.
  TagbinElement() = default;
  TagbinElement(TagbinElement* parent, const tagbin::TagbinNode* node)
      : root_(parent->root_), node_(node), parent_(parent) {}

  bool Load(std::string_view data);

  void Print(std::ostream& out) const override;
  void RemoveAllChildren() override { RefuseEdit(); }
  void RemoveChild(const char*) override { RefuseEdit(); }
  Element* GetChild(const char* name) override { return ChildFor(node_->GetChildByName(name)); }
  Element* GetChildAt(std::uint64_t index) override;
  Element* AddChild(const char* name) override;
  std::uint64_t GetChildCount() const override { return node_->Children().size(); }
  void RemoveByPath(const char*) override { RefuseEdit(); }
  Element* FindByPath(const char* path) override;
  Element* GetRoot() const override { return root_; }
  Element* GetParent() override { return parent_; }
  Element* GetPrevSibling() override { return Sibling(-1); }
  Element* GetNextSibling() override { return Sibling(+1); }
  const char* GetText() override;

  bool GetUInt64(const char* name, std::uint64_t* out, std::uint64_t fallback) const override {
    return QueryAtWidth(name, &Value::ToUint64, out, fallback);
  }
  bool GetInt64(const char* name, std::int64_t* out, std::int64_t fallback) const override {
    return QueryAtWidth(name, &Value::ToInt64, out, fallback);
  }
  bool GetUInt(const char* name, std::uint32_t* out, std::uint32_t fallback) const override {
    return QueryAtWidth(name, &Value::ToDword, out, fallback);
  }
  bool GetBool(const char* name, bool* out, bool fallback) const override {
    return Query(name, &Value::ToBool, out, fallback);
  }
  bool GetFloat(const char* name, float* out, float fallback) const override {
    return Query(name, &Value::ToFloat, out, fallback);
  }
  bool GetInt(const char* name, int* out, int fallback) const override {
    return QueryAtWidth(name, &Value::ToInt, out, fallback);
  }
  bool GetCharArray(const char* name, char* out, const char* fallback) const override;
  void GetString(const char* name, std::string& out, const std::string& fallback) const override;

  bool SetUInt64(const char* name, std::uint64_t value) override { return Set(name, value); }
  bool SetInt64(const char* name, std::int64_t value) override { return Set(name, value); }
  bool SetUInt(const char* name, std::uint32_t value) override { return Set(name, value); }
  bool SetBool(const char* name, bool value) override { return Set(name, value); }
  bool SetFloat(const char* name, float value) override { return Set(name, value); }
  bool SetInt(const char* name, int value) override { return Set(name, value); }
  bool SetString(const char* name, const char* value) override;

  bool HasAttribute(const char* name) const override { return node_->GetAttrByName(name) != nullptr; }
  const char* GetName() const override { return node_->Name(); }
  Element* Clone() const override;
  bool Save(const char* path) const override;
  bool IsBinary() const override { return true; }

 private:
  using Value = tagbin::TagbinElement;

  struct Tree;

  static void RefuseEdit();
  /// The one object that stands for a child of this element's node; null for null.
  TagbinElement* ChildFor(const tagbin::TagbinNode* child);
  Element* Sibling(int distance);

  template <class T>
  bool Query(const char* name, bool (Value::*convert)(T&) const, T* out, T fallback) const {
    const Value* const attribute = node_->GetAttrByName(name);
    *out = fallback;
    return attribute && (attribute->*convert)(*out);
  }

  /// An integer stored with the width of `T` is read as its bits, whether or not it has a sign; any other value
  /// converts.
  template <class T>
  bool QueryAtWidth(const char* name, bool (Value::*convert)(T&) const, T* out, T fallback) const {
    const Value* const attribute = node_->GetAttrByName(name);
    *out = fallback;
    return attribute && (attribute->ToBitsOfWidth(*out) || (attribute->*convert)(*out));
  }

  template <class T>
  bool Set(const char* name, T value) {
    const Value* const attribute = node_->GetAttrByName(name);
    if (attribute) attribute->Overwrite(value);
    return attribute != nullptr;
  }

  TagbinElement* root_ = nullptr;
  const tagbin::TagbinNode* node_ = nullptr;
  TagbinElement* parent_ = nullptr;
  std::unique_ptr<Tree> tree_;  ///< Only a root has one.
  const char* text_ = nullptr;  ///< Set by the first `GetText`.
  std::string formatted_text_;
};

struct TagbinElement::Tree {
  tagbin::TagbinDecoder decoder;
  std::unordered_map<const tagbin::TagbinNode*, TagbinElement> elements;
};

}  // namespace halvo::xml
