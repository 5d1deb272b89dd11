#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "hvml/export.h"
#include "hvml/log_channel.h"

namespace halvo::xml {

/// One element of a text or a binary XML document.
///
/// The caller deletes roots, which are what the static functions and `Clone` give, and nothing else. Every other
/// element belongs to its root, and stays one and the same object until it or an ancestor is removed. A tree belongs to
/// one thread at a time. Names and paths are never null; a lookup gives null when it finds nothing.
///
/// A binary tree keeps its shape: it refuses, with a logged error, to add, remove, clone or set a string.
class HVML_API Element {
 public:
  /// What the buffer of `GetCharArray` has to hold.
  static constexpr std::size_t kCharArraySize = 1024;

  /// Reads binary XML, known by its first bytes, or text, for which a length of 0 means up to the NUL. Null on failure.
  static Element* Create(const char* buffer, std::uint64_t length);
  static Element* CreateEmpty(const char* name);
  /// A binary copy of a text element. Null for a binary element, and for the root that `CreateEmpty` or `Clone` made.
  static Element* ConvertTagbin(const Element* element);
  /// A text copy of a binary element. Null for a text element.
  static Element* ConvertTiXml(const Element* element);

  virtual ~Element();

  /// Writes the element and all below it as XML text.
  virtual void Print(std::ostream& out) const = 0;

  // Children are elements only: texts and comments are passed over. A name stands for the first child that has it.

  virtual void RemoveAllChildren() = 0;
  virtual void RemoveChild(const char* name) = 0;
  virtual Element* GetChild(const char* name) = 0;
  virtual Element* GetChildAt(std::uint64_t index) = 0;
  virtual Element* AddChild(const char* name) = 0;
  virtual std::uint64_t GetChildCount() const = 0;

  // A path is names joined by '/'; empty ones are skipped. A path without any name finds the element itself in a
  // binary tree, but nothing in a text tree.

  virtual void RemoveByPath(const char* path) = 0;
  virtual Element* FindByPath(const char* path) = 0;

  virtual Element* GetRoot() const = 0;
  virtual Element* GetParent() = 0;
  virtual Element* GetPrevSibling() = 0;
  virtual Element* GetNextSibling() = 0;

  /// A text element gives null for no text, and trims its text, for good at the end. A binary one gives it as stored.
  virtual const char* GetText() = 0;

  // Attributes. One that is missing or does not convert gives the fallback and false.

  virtual bool GetUInt64(const char* name, std::uint64_t* out, std::uint64_t fallback) const = 0;
  virtual bool GetInt64(const char* name, std::int64_t* out, std::int64_t fallback) const = 0;
  virtual bool GetUInt(const char* name, std::uint32_t* out, std::uint32_t fallback) const = 0;
  virtual bool GetBool(const char* name, bool* out, bool fallback) const = 0;
  virtual bool GetFloat(const char* name, float* out, float fallback) const = 0;
  virtual bool GetInt(const char* name, int* out, int fallback) const = 0;
  /// A value that is too long is cut by a text element, and counts as missing for a binary one.
  virtual bool GetCharArray(const char* name, char* out, const char* fallback) const = 0;
  virtual void GetString(const char* name, std::string& out, const std::string& fallback) const = 0;

  // A text element adds a missing attribute. A binary one gives false for it; for an attribute that is stored as
  // another type it gives true, and changes nothing.

  virtual bool SetUInt64(const char* name, std::uint64_t value) = 0;
  virtual bool SetInt64(const char* name, std::int64_t value) = 0;
  virtual bool SetUInt(const char* name, std::uint32_t value) = 0;
  virtual bool SetBool(const char* name, bool value) = 0;
  virtual bool SetFloat(const char* name, float value) = 0;
  virtual bool SetInt(const char* name, int value) = 0;
  virtual bool SetString(const char* name, const char* value) = 0;

  virtual bool HasAttribute(const char* name) const = 0;
  virtual const char* GetName() const = 0;

  /// A new root with a copy of the element and all below it.
  virtual Element* Clone() const = 0;
  /// Writes a file in the element's own form. Of a binary tree only the root can be saved.
  virtual bool Save(const char* path) const = 0;
  virtual bool IsBinary() const = 0;

  /// Inverted, and callers rely on it: true for an element WITHOUT children.
  bool HasChild() const;
  bool IsRoot() const;

 protected:
  Element() = default;
  Element(const Element&) = default;
  Element& operator=(const Element&) = default;
};

}  // namespace halvo::xml
