#include "namehash/keyed.h"

#include <bit>
#include <chrono>
#include <cstring>
#include <exception>
#include <random>

#include "posix/system_random.h"

namespace halvo {
namespace {

/// The four words of the hash's state, and the rounds that mix them.
struct SipState {
  std::uint64_t v0, v1, v2, v3;

  void Round() {
    v0 += v1;
    v1 = std::rotl(v1, 13) ^ v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16) ^ v2;
    v0 += v3;
    v3 = std::rotl(v3, 21) ^ v0;
    v2 += v1;
    v1 = std::rotl(v1, 17) ^ v2;
    v2 = std::rotl(v2, 32);
  }

  void Absorb(std::uint64_t word) {
    v3 ^= word;
    Round();
    Round();
    v0 ^= word;
  }
};

constexpr std::size_t kWord = sizeof(std::uint64_t);

/// The bytes are taken as little-endian words, whatever the machine.
std::uint64_t LittleEndianWord(const char* bytes, std::size_t count) {
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < count; ++i) word |= std::uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
  return word;
}

std::uint64_t WordAt(const char* bytes) {
  if constexpr (std::endian::native != std::endian::little) return LittleEndianWord(bytes, kWord);
  std::uint64_t word;
  std::memcpy(&word, bytes, kWord);
  return word;
}

}  // namespace

std::uint64_t KeyedNameCheck(const NameCheckKey& key, const char* data, std::size_t size) {
  SipState state = {key[0] ^ 0x736f6d6570736575, key[1] ^ 0x646f72616e646f6d, key[0] ^ 0x6c7967656e657261,
                    key[1] ^ 0x7465646279746573};
  const std::size_t whole = size - size % kWord;
  for (std::size_t at = 0; at < whole; at += kWord) state.Absorb(WordAt(data + at));
  state.Absorb(std::uint64_t{size} << 56 | LittleEndianWord(data + whole, size - whole));
  state.v2 ^= 0xff;
  for (int i = 0; i < 4; ++i) state.Round();
  return state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
}

NameCheckKey NewNameCheckKey() {
  try {
    std::random_device source;
    const auto word = [&] { return std::uint64_t{source()} << 32 | source(); };
    return NameCheckKey{word(), word()};
  } catch (const std::exception&) {  // A system without the source that the standard library knows.
  }
  NameCheckKey key;
  if (FillFromSystemRandom(key.data(), sizeof key)) return key;

  // Neither call nor device: what differs between runs has to do, since a reader that cannot open is worse.
  const NameCheckKey seed = {
      static_cast<std::uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count()),
      reinterpret_cast<std::uintptr_t>(&key) ^ reinterpret_cast<std::uintptr_t>(&NewNameCheckKey)};
  const std::uint64_t more = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  return {KeyedNameCheck(seed, reinterpret_cast<const char*>(&more), sizeof more),
          KeyedNameCheck(seed, reinterpret_cast<const char*>(seed.data()), sizeof seed)};
}

const NameCheckKey& ProcessNameCheckKey() {
  static const NameCheckKey key = NewNameCheckKey();
  return key;
}

}  // namespace halvo
