/*
 * Computes the four name hashes and picks one by type. The forms that take a NUL-terminated name
 * measure it and call the forms with a length, so both give the same value. FNV is computed here
 * and the one-shot Murmur3 and XXH32 come from their libraries. The stream carries out Murmur3's
 * steps itself, so its result must stay equal to the library's for seed 0.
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

// The hash names are overloaded, and the return type Function selects the overload, so one switch
// serves both getters.
template <class Function>
Function Choose(NameHashType type) {
  switch (type) {
    case HASH_LEGACY: return NameHashLegacy;
    case HASH_VS2012: return NameHashVS2012;
    case HASH_MURMUR3: return NameHashMurmur3;
    case HASH_XXH: return NameHashXXH;
  }
  // The enum's fixed underlying type can hold values outside the four names, and those end here.
  return nullptr;
}

}  // namespace

std::int32_t NameHashLegacy(const char* data, std::uint32_t length) {
  std::uint32_t hash = kFnvOffsetBasis;
  // The byte must be unsigned: a signed 0xFF would widen to 0xFFFFFFFF and flip the upper bits
  // too.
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

namespace {

constexpr std::uint32_t kMurmurC1 = 0xCC9E2D51, kMurmurC2 = 0x1B873593;

std::uint32_t RotateLeft(std::uint32_t value, int count) { return value << count | value >> (32 - count); }

std::uint32_t ScrambleBlock(std::uint32_t block) { return RotateLeft(block * kMurmurC1, 15) * kMurmurC2; }

}  // namespace

void NameHashMurmur3Stream::Add(const char* data, std::uint64_t length) {
  length_ += static_cast<std::uint32_t>(length);
  for (const unsigned char byte : std::string_view(data, length)) {
    // Bytes fill the block from its low end wherever the pieces split: "ab" and then "cd" give
    // 0x64636261.
    tail_ |= std::uint32_t{byte} << (8 * tail_size_);
    if (++tail_size_ < sizeof tail_) continue;
    hash_ = RotateLeft(hash_ ^ ScrambleBlock(tail_), 13) * 5 + 0xE6546B64;
    tail_ = tail_size_ = 0;
  }
}

// Works on a copy of the state, so more bytes may be added afterwards. Mixing in the length
// separates "a" from "a" with a NUL byte after it, whose tails are both 0x61.
std::int32_t NameHashMurmur3Stream::Finish() const {
  std::uint32_t hash = hash_;
  if (tail_size_ > 0) hash ^= ScrambleBlock(tail_);
  hash ^= length_;
  hash = (hash ^ hash >> 16) * 0x85EBCA6B;
  hash = (hash ^ hash >> 13) * 0xC2B2AE35;
  return static_cast<std::int32_t>(hash ^ hash >> 16);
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
