/*
 * Enciphers and deciphers buffers in place. Encrypt and Decrypt both go through Apply, which picks
 * the cipher by type; only AES heeds the direction, as the other two XOR a key stream and so undo
 * themselves. ParseKeyDigits makes the key from text.
 */
#include "hpk/cipher.h"

#include <nettle/aes.h>
#include <nettle/arcfour.h>
#include <nettle/cfb.h>
#include <nettle/nettle-meta.h>

#include <algorithm>
#include <charconv>
#include <span>

#include "bytes/bytes.h"

namespace halvo {
namespace {

using Buffer = std::span<std::uint8_t>;
enum class Direction { kEncrypt, kDecrypt };

/// XORs the start of the buffer with the top bytes of a linear congruential generator.
void ApplySimple(Buffer buffer, const HpkKey& key) {
  constexpr std::size_t kReach = 128;
  constexpr std::uint32_t kMultiplier = 1664525, kIncrement = 1013904223;
  std::uint32_t state = NameHashMurmur3(reinterpret_cast<const char*>(key), sizeof key);
  for (std::uint8_t& byte : buffer.first(std::min(buffer.size(), kReach))) {
    state = state * kMultiplier + kIncrement;
    // The top byte, because the low bits of such a generator repeat soon: the lowest just
    // alternates.
    byte ^= state >> 24;
  }
}

void ApplyRc4(Buffer buffer, const HpkKey& key) {
  arcfour_ctx context;
  arcfour128_set_key(&context, key);
  arcfour_crypt(&context, buffer.size(), buffer.data(), buffer.data());
}

/// CFB mode, because it keeps the length, and entries do not share a key stream although there is no room for a nonce.
void ApplyAes(Buffer buffer, const HpkKey& key, Direction direction) {
  aes128_ctx context;
  // CFB runs the block cipher forwards in both directions, so decryption needs the encryption key
  // schedule too.
  aes128_set_encrypt_key(&context, key);
  std::uint8_t vector[AES_BLOCK_SIZE] = {};
  // Buffers of different lengths start from different vectors, and decryption can rebuild the
  // vector because the length never changes.
  bytes::Store<std::uint64_t>(vector, buffer.size());
  const auto apply = direction == Direction::kEncrypt ? cfb_encrypt : cfb_decrypt;
  apply(&context, nettle_aes128.encrypt, AES_BLOCK_SIZE, vector, buffer.size(), buffer.data(), buffer.data());
}

bool Apply(HalvoEncryptType type, char* data, std::size_t size, const HpkKey& key, Direction direction) {
  const Buffer buffer(reinterpret_cast<std::uint8_t*>(data), size);
  switch (type) {
    case ENC_NONE: break;
    case ENC_SIMPLE: ApplySimple(buffer, key); break;
    case ENC_RC4: ApplyRc4(buffer, key); break;
    case ENC_AES: ApplyAes(buffer, key, direction); break;
    default: return false;
  }
  return true;
}

}  // namespace

bool Encrypt(HalvoEncryptType type, char* buffer, std::size_t size, const HpkKey& key) {
  return Apply(type, buffer, size, key, Direction::kEncrypt);
}

bool Decrypt(HalvoEncryptType type, char* buffer, std::size_t size, const HpkKey& key) {
  return Apply(type, buffer, size, key, Direction::kDecrypt);
}

bool ParseKeyDigits(std::string_view digits, HpkKey& key) {
  constexpr int kHexadecimal = 16;
  HpkKey parsed = {};
  // Takes pairs from the end: "1a2b3" gives b3, a2, 01, and the remaining 13 bytes stay 0.
  for (unsigned char& byte : parsed) {
    if (digits.empty()) break;
    const std::string_view pair = digits.substr(digits.size() - std::min<std::size_t>(digits.size(), 2));
    const char* end = pair.data() + pair.size();
    // In "1g" parsing stops after the 1, short of the end, so the pair is refused.
    if (std::from_chars(pair.data(), end, byte, kHexadecimal).ptr != end) return false;
    digits.remove_suffix(pair.size());
  }
  // Copied once all pairs have parsed, so a failure leaves the key as it was.
  std::ranges::copy(parsed, key);
  return true;
}

}  // namespace halvo
