// The cipher that scripts have for their own data. A frame is the plain length, 32 bits little-endian, and then the
// zero-padded bytes in AES-128, each block on its own. It hides data from the curious and authenticates nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace halvo::python {

inline constexpr std::size_t kMaxPlainSize = UINT32_MAX;

/// The key is the build setting HALVO_BUFFER_CIPHER_KEY.
std::string EncryptBuffer(std::string_view plain);
/// Gives nothing unless the frame is whole blocks that hold the length which it states.
std::optional<std::string> DecryptBuffer(std::string_view frame);

/// Overwrites with zeros, in a way that the optimiser cannot drop.
void Wipe(void* data, std::size_t size);

}  // namespace halvo::python
