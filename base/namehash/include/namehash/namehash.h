// 32-bit identifiers of names. Archives store these values, so a function here never changes. Thread-safe.
#pragma once

#include <cstdint>

namespace halvo {

enum NameHashType : std::int32_t {
  HASH_LEGACY = 0,   ///< FNV-1.
  HASH_VS2012 = 1,   ///< FNV-1a.
  HASH_MURMUR3 = 2,  ///< MurmurHash3, x86 32-bit form, seed 0.
  HASH_XXH = 3,      ///< XXH32, seed 0.
};

// Each hash takes a NUL-terminated text, or bytes and their count. Both forms agree on the same bytes.

std::int32_t NameHashLegacy(const char* name);
std::int32_t NameHashLegacy(const char* data, std::uint32_t length);
std::int32_t NameHashVS2012(const char* name);
std::int32_t NameHashVS2012(const char* data, std::uint32_t length);
std::int32_t NameHashMurmur3(const char* name);
std::int32_t NameHashMurmur3(const char* data, std::uint32_t length);
std::int32_t NameHashXXH(const char* name);
std::int32_t NameHashXXH(const char* data, std::uint32_t length);

/// HASH_MURMUR3 of bytes that come in pieces: `Finish` gives what `NameHashMurmur3` gives for all of them at once.
class NameHashMurmur3Stream {
 public:
  void Add(const char* data, std::uint64_t length);
  std::int32_t Finish() const;

 private:
  std::uint32_t hash_ = 0;
  std::uint32_t tail_ = 0;  ///< The bytes of an unfinished block, the first lowest.
  std::uint32_t tail_size_ = 0;
  std::uint32_t length_ = 0;  ///< The count modulo 2^32, as the hash takes it.
};

using NameHashFunc = std::int32_t (*)(const char* name);
using NameHashFuncWithLen = std::int32_t (*)(const char* data, std::uint32_t length);

/// Null for an unknown type.
NameHashFunc GetNameHashFunc(NameHashType type);
NameHashFuncWithLen GetNameHashFuncWithLen(NameHashType type);

}  // namespace halvo
