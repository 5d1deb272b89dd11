// JSON values that can be changed, with their parser and writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hvio3/export.h"

namespace halvo::ujson {

class value;

using array_items = std::vector<value>;
/// In the order of insertion. Keys may repeat.
using object_members = std::vector<std::pair<std::string, value>>;
using string_view = std::string_view;

/// A `number` is held as a double.
enum class value_type : std::int32_t { null, boolean, number, string, array, object, int64, uint64 };

/// Null, a boolean, a number, a string, an array or an object, in 32 bytes.
///
/// Scalars and strings of up to 15 bytes lie in the value itself. Longer strings, arrays and objects lie on the heap,
/// and A COPY SHARES THEM: an element added through one copy is seen through the other. The counts of owners are
/// atomic; the contents have no lock. A container must not come to hold itself.
class HVIO3_API value {
 public:
  static constexpr std::uint64_t storage_size = 32;

  value() noexcept;
  value(bool boolean);
  /// 32-bit integers become doubles; 64-bit ones stay what they are.
  value(std::int32_t number);
  value(std::uint32_t number);
  value(double number);
  value(std::int64_t number);
  value(std::uint64_t number);
  /// A length of 0 means up to the NUL. No constructor checks the bytes of a string.
  value(const char* text, std::uint64_t length = 0);
  value(const std::string& text);
  value(std::string&& text);
  value(const object_members& members);
  value(object_members&& members);
  value(const array_items& items);
  value(array_items&& items);
  value(const value& other) noexcept;
  /// Leaves null behind.
  value(value&& other) noexcept;
  ~value();

  // The source of an assignment may lie inside its target. Assigning a text that is not UTF-8 makes the value null.

  value& operator=(const value& other) noexcept;
  value& operator=(value&& other) noexcept;
  value& operator=(const char* text);
  value& operator=(const std::string& text);
  value& operator=(std::string&& text);
  value& operator=(const object_members& members);
  value& operator=(object_members&& members);
  value& operator=(const array_items& items);
  value& operator=(array_items&& items);
  value& operator=(bool boolean);
  value& operator=(std::int32_t number);
  value& operator=(std::uint32_t number);
  value& operator=(double number);
  value& operator=(std::int64_t number);
  value& operator=(std::uint64_t number);

  void swap(value& other) noexcept;

  /// Numbers of different representations differ, and so do objects whose members come in another order.
  bool operator==(const value& other) const;

  value_type type() const;
  bool is_null() const { return type() == value_type::null; }
  bool is_boolean() const { return type() == value_type::boolean; }
  bool is_number() const;
  bool is_string() const { return type() == value_type::string; }
  bool is_array() const { return type() == value_type::array; }
  bool is_object() const { return type() == value_type::object; }

  // A value of another kind gives the fallback. An integer is narrowed to its low bits. A double is cut toward zero;
  // when it is out of range the result has only its top bit set, and `to_uint32` is the low half of `to_int64`.

  bool to_boolean(bool fallback = false) const;
  double to_double(double fallback = 0) const;
  float to_float(float fallback = 0) const;
  std::int32_t to_int32(std::int32_t fallback = 0) const;
  std::uint32_t to_uint32(std::uint32_t fallback = 0) const;
  std::int64_t to_int64(std::int64_t fallback = 0) const;
  std::uint64_t to_uint64(std::uint64_t fallback = 0) const;

  /// A NUL follows the bytes. The view of a short string points into this value, and does not survive its move.
  string_view to_string(const char* fallback = nullptr) const;

  /// Null for another kind. The list stays where it is while any value shares it.
  array_items* to_array();
  const array_items* to_array() const;
  object_members* to_object();
  const object_members* to_object() const;

 private:
  static constexpr std::size_t sso_max_length = 15;

  // The representation is the library's own: none of it is exported.
  friend class value_internals;
  class HVIO3_NO_EXPORT impl_t;
  template <class Impl, value_type, auto kind_code>
  class HVIO3_NO_EXPORT basic_impl_t;
  class HVIO3_NO_EXPORT null_impl_t;
  class HVIO3_NO_EXPORT boolean_impl_t;
  class HVIO3_NO_EXPORT number_impl_t;
  class HVIO3_NO_EXPORT short_string_impl_t;
  class HVIO3_NO_EXPORT long_string_impl_t;
  class HVIO3_NO_EXPORT array_impl_t;
  class HVIO3_NO_EXPORT object_impl_t;

  HVIO3_NO_EXPORT static bool is_valid_utf8(const char* begin, const char* end);

  HVIO3_NO_EXPORT const impl_t* impl() const;
  /// Null unless the storage holds an `Impl`.
  template <class Impl>
  HVIO3_NO_EXPORT const Impl* impl_as() const;
  template <class Impl, class... Arguments>
  HVIO3_NO_EXPORT void construct(Arguments&&... arguments);
  template <class Text>
  HVIO3_NO_EXPORT void construct_string(Text&& text);
  template <class Number>
  HVIO3_NO_EXPORT Number to_number(Number fallback) const;
  HVIO3_NO_EXPORT void destroy();

  alignas(std::uint64_t) std::byte storage_[storage_size];
};

extern HVIO3_API const value null;

/// The first member with that key, or the end.
HVIO3_API object_members::iterator find(object_members& members, const char* key);
HVIO3_API object_members::const_iterator find(const object_members& members, const char* key);

/// The parser gives only `bad_number` and `invalid_syntax`.
enum error_code : std::int32_t { none, bad_cast, bad_number, bad_utf8, invalid_syntax, number_out_of_range };

struct HVIO3_API parse_result {
  value root;  ///< After an error, as much as could be built.
  error_code error = none;
  std::int32_t line = -1;  ///< Of the last error, counted from 1.

  std::string message() const;
};

/// Parses strict JSON in UTF-8, nested at most `hvio3::kMaxNestingDepth` deep. The text ends after `length` bytes or at
/// a NUL; a length of 0 means only the latter. An integer becomes a double unless that would lose something.
HVIO3_API parse_result parse(const char* text, std::uint64_t length = 0);

struct to_string_options {
  static constexpr std::int32_t ascii = 0;
  static constexpr std::int32_t utf8 = 1;

  std::int32_t indent = 4;        ///< TABS, not blanks, for each level. 0 writes one line.
  std::int32_t encoding = utf8;   ///< Any other value escapes all that is not ASCII.
  std::int32_t max_decimals = 0;  ///< Further decimals are cut off, not rounded. 0 keeps all.
};

/// A double that is not finite comes out as inf, -inf or nan, which no JSON parser reads back.
HVIO3_API std::string to_string(const value& root, const to_string_options& options = {});
HVIO3_API std::ostream& operator<<(std::ostream& out, const value& root);

}  // namespace halvo::ujson
