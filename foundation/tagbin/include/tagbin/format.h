// Binary XML. Numbers are little-endian, a varint is unsigned LEB128 and a string ends with a NUL.
//
//   magic             C1 59 41 0D
//   reserved          8 bytes, written as zeros and never read
//   element names     varint count, then the strings
//   attribute names   varint count, then the strings
//   value offset      uint64: where the values start, counted from the end of the reserved bytes
//   nodes             varint count, then for each: varint name index, varint child count
//   values            for each node: varint attribute count; for each attribute a varint name index and a value;
//                     then the node's text as a value
//
// Nodes are listed breadth first, so node 0 is the root and the children of a node are neighbours. A value is one
// byte of `ValueType` and what that type stores.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace halvo::tagbin {

inline constexpr std::string_view kMagic = "\xC1\x59\x41\x0D";
inline constexpr std::size_t kHeaderSize = 12;

/// The most levels of elements that are read or written.
inline constexpr std::size_t kMaxDepth = 512;

enum class ValueType : std::uint8_t {
  kString = 1,
  kInt32 = 2,
  kBool = 3,  ///< One byte. Its text is "TRUE" or "FALSE".
  kUInt32 = 4,
  kFloat = 5,       ///< Its text has eight significant digits.
  kFloatArray = 6,  ///< An int32 count, then the floats. Their texts have six decimals and are joined by commas.
  kUInt64 = 7,
  kInt64 = 8,
};

constexpr bool IsBinaryXml(std::string_view data) { return data.starts_with(kMagic); }

}  // namespace halvo::tagbin
