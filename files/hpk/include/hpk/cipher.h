// The ciphers of archive entries. They work in place and keep the length. They hide contents from the curious, but
// authenticate nothing, and equal contents look equal. Stateless and thread-safe.
#pragma once

#include <cstddef>
#include <string_view>

#include "hpk/export.h"
#include "hpk/format.h"

namespace halvo {

using HpkKey = unsigned char[16];

// ENC_NONE changes nothing, and ENC_SIMPLE only the first 128 bytes. False for an unknown type.
HPK_API bool Encrypt(HalvoEncryptType type, char* buffer, std::size_t size, const HpkKey& key);
HPK_API bool Decrypt(HalvoEncryptType type, char* buffer, std::size_t size, const HpkKey& key);

/// Reads the last 32 of some hexadecimal digits as a number, and stores it least significant byte first. No digits
/// make 0. Any other character among those 32 gives false and leaves the key alone.
HPK_API bool ParseKeyDigits(std::string_view digits, HpkKey& key);

}  // namespace halvo
