#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "tagbin/format.h"

namespace halvo::tagbin {

/// An attribute of a node, or its text: a view of one value in the buffer of a `TagbinDecoder`, valid until the decoder
/// reads again or goes.
///
/// The readers convert from whatever type is stored. A string converts as TinyXML-2 converts an attribute, and a float
/// loses its fraction to become an integer. They give false, and leave `out` alone, when the value is no number or
/// lies outside the range of `out`.
class TagbinElement {
 public:
  TagbinElement() = default;
  /// `record` is a type byte and a complete value of that type.
  TagbinElement(const char* name, char* record) : name_(name), record_(record) {}

  /// Null for the text of a node.
  const char* Name() const { return name_; }
  ValueType Type() const { return static_cast<ValueType>(*record_); }

  bool ToBool(bool& out) const;
  bool ToInt(std::int32_t& out) const;
  bool ToDword(std::uint32_t& out) const;
  bool ToInt64(std::int64_t& out) const;
  bool ToUint64(std::uint64_t& out) const;
  bool ToFloat(float& out) const;

  /// Reads an integer stored with the width of `out`, signed or not, as its bits: a stored int32 -1 gives uint32
  /// 4294967295. False, leaving `out` alone, for any other stored type.
  template <class Integer>
  bool ToBitsOfWidth(Integer& out) const;

  /// Reads an array of floats, a list of numbers with commas, or one number. `count` becomes 0 on failure, which
  /// includes a list that is longer than `out`.
  bool ToFloatArray(std::span<float> out, std::size_t& count) const;

  /// The value as text. A string is given where it lies; any other value is formatted into `scratch`.
  const char* Text(std::string& scratch) const;
  std::string ToStdString() const;
  /// False when the text and its NUL do not fit.
  bool ToCharArray(char* out, std::size_t capacity) const;

  // Each changes the decoder's buffer, but only when the stored type is the argument's.

  void Overwrite(bool value) const;
  void Overwrite(std::int32_t value) const;
  void Overwrite(std::uint32_t value) const;
  void Overwrite(std::int64_t value) const;
  void Overwrite(std::uint64_t value) const;
  void Overwrite(float value) const;

 private:
  char* Payload() const { return record_ + 1; }

  template <class T>
  bool ToNumber(T& out, bool (*parse)(const char*, T*)) const;
  template <class T>
  void OverwriteIf(ValueType type, T value) const;

  const char* name_ = nullptr;
  char* record_ = nullptr;
};

}  // namespace halvo::tagbin
