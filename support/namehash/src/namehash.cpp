/*
 * Hashes names to 32-bit values with one of four functions, and hands out pointers to those
 * functions by NameHashType. Each function has a form that takes a length and a form for a
 * null-terminated name, which measures the name and calls the first, so both agree on the same
 * bytes.
 */
#include "namehash/namehash.h"

#define XXH_INLINE_ALL
#include <murmurhash.h>
#include <xxhash.h>

#include <cstring>
#include <string_view>

namespace halvo {
namespace {

constexpr std::uint32_t kFnvOffsetBasis = 0x811C9DC5;
constexpr std::uint32_t kFnvPrime = 0x01000193;
constexpr std::uint32_t kSeed = 0;

std::uint32_t LengthOf(const char* name) { return static_cast<std::uint32_t>(std::strlen(name)); }

// Each name below stands for two overloads; the return type picks the one that fits, so one switch
// serves both pointer types.
template <class Function>
Function Choose(NameHashType type) {
  switch (type) {
    case HASH_LEGACY: return NameHashLegacy;
    case HASH_VS2012: return NameHashVS2012;
    case HASH_MURMUR3: return NameHashMurmur3;
    case HASH_XXH: return NameHashXXH;
  }
  // A value that no case names ends here, so callers can get a null pointer.
  return nullptr;
}

}  // namespace

std::int32_t NameHashLegacy(const char* data, std::uint32_t length) {
  std::uint32_t hash = kFnvOffsetBasis;
  // Multiplies before the xor (FNV-1), where NameHashVS2012 does it after (FNV-1a). The unsigned
  // byte keeps values from 0x80 up out of the upper 24 bits.
  for (const unsigned char byte : std::string_view(data, length)) hash = (hash * kFnvPrime) ^ byte;
  return static_cast<std::int32_t>(hash);
}

std::int32_t NameHashVS2012(const char* data, std::uint32_t length) {
  std::uint32_t hash = kFnvOffsetBasis;
  for (const unsigned char byte : std::string_view(data, length)) hash = (hash ^ byte) * kFnvPrime;
  return static_cast<std::int32_t>(hash);
}

std::int32_t NameHashMurmur3(const char* data, std::uint32_t length) {
  std::uint32_t hash = 0;
  lmmh_x86_32(data, length, kSeed, &hash);
  return static_cast<std::int32_t>(hash);
}

std::int32_t NameHashXXH(const char* data, std::uint32_t length) {
  return static_cast<std::int32_t>(XXH32(data, length, kSeed));
}

std::int32_t NameHashLegacy(const char* name) { return NameHashLegacy(name, LengthOf(name)); }
std::int32_t NameHashVS2012(const char* name) { return NameHashVS2012(name, LengthOf(name)); }
std::int32_t NameHashMurmur3(const char* name) { return NameHashMurmur3(name, LengthOf(name)); }
std::int32_t NameHashXXH(const char* name) { return NameHashXXH(name, LengthOf(name)); }

NameHashFunc GetNameHashFunc(NameHashType type) { return Choose<NameHashFunc>(type); }
NameHashFuncWithLen GetNameHashFuncWithLen(NameHashType type) { return Choose<NameHashFuncWithLen>(type); }

}  // namespace halvo
