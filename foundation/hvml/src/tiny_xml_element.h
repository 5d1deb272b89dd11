#pragma once

#include <tinyxml2.h>

#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "hvml/element.h"

namespace halvo::xml {

/// An element of an editable text document.
class TinyXmlElement final : public Element {
 public:
  /// Of no use until `Load` has succeeded.
  TinyXmlElement() = default;
  TinyXmlElement(TinyXmlElement* root, tinyxml2::XMLElement* node) : root_(root), node_(node) {}

  /// The element lives in a document of its own, but is not attached to it.
  static std::unique_ptr<TinyXmlElement> MakeRoot(const char* name);

  bool Load(std::string_view text);
  /// Binary XML of the element, or no bytes.
  std::vector<char> Encode() const;

  void Print(std::ostream& out) const override;
  void RemoveAllChildren() override;
  void RemoveChild(const char* name) override;
  Element* GetChild(const char* name) override;
  Element* GetChildAt(std::uint64_t index) override;
  Element* AddChild(const char* name) override;
  std::uint64_t GetChildCount() const override;
  void RemoveByPath(const char* path) override;
  Element* FindByPath(const char* path) override;
  Element* GetRoot() const override { return root_; }
  Element* GetParent() override;
  Element* GetPrevSibling() override;
  Element* GetNextSibling() override;
  const char* GetText() override;

  bool GetUInt64(const char* name, std::uint64_t* out, std::uint64_t fallback) const override {
    return Query(name, out, fallback);
  }
  bool GetInt64(const char* name, std::int64_t* out, std::int64_t fallback) const override {
    return Query(name, out, fallback);
  }
  bool GetUInt(const char* name, std::uint32_t* out, std::uint32_t fallback) const override {
    return Query(name, out, fallback);
  }
  bool GetBool(const char* name, bool* out, bool fallback) const override { return Query(name, out, fallback); }
  bool GetFloat(const char* name, float* out, float fallback) const override;
  bool GetInt(const char* name, int* out, int fallback) const override { return Query(name, out, fallback); }
  bool GetCharArray(const char* name, char* out, const char* fallback) const override;
  void GetString(const char* name, std::string& out, const std::string& fallback) const override;

  bool SetUInt64(const char* name, std::uint64_t value) override { return Set(name, value); }
  bool SetInt64(const char* name, std::int64_t value) override { return Set(name, value); }
  bool SetUInt(const char* name, std::uint32_t value) override { return Set(name, value); }
  bool SetBool(const char* name, bool value) override { return Set(name, value); }
  bool SetFloat(const char* name, float value) override;
  bool SetInt(const char* name, int value) override { return Set(name, value); }
  bool SetString(const char* name, const char* value) override { return Set(name, value); }

  bool HasAttribute(const char* name) const override { return node_->FindAttribute(name) != nullptr; }
  const char* GetName() const override { return node_->Name(); }
  Element* Clone() const override;
  bool Save(const char* path) const override;
  bool IsBinary() const override { return false; }

 private:
  struct Tree;

  void BecomeRoot(std::unique_ptr<Tree> tree, tinyxml2::XMLElement* node);
  /// The one object that stands for `node`; null for null.
  Element* ElementFor(tinyxml2::XMLElement* node) const;
  tinyxml2::XMLElement* NodeAt(const char* path) const;
  void Remove(tinyxml2::XMLElement* node);
  void Forget(const tinyxml2::XMLElement& node);

  template <class T>
  bool Query(const char* name, T* out, T fallback) const {
    const bool found = node_->QueryAttribute(name, out) == tinyxml2::XML_SUCCESS;
    if (!found) *out = fallback;
    return found;
  }

  template <class T>
  bool Set(const char* name, T value) {
    node_->SetAttribute(name, value);
    return true;
  }

  TinyXmlElement* root_ = nullptr;
  tinyxml2::XMLElement* node_ = nullptr;
  std::unique_ptr<Tree> tree_;  ///< Only a root has one.
};

struct TinyXmlElement::Tree {
  tinyxml2::XMLDocument document;
  std::unordered_map<const tinyxml2::XMLElement*, TinyXmlElement> elements;
};

}  // namespace halvo::xml
