#include "modules/buffer_cipher.h"

#include <nettle/aes.h>

#include <algorithm>

#include "bytes/reader.h"
#include "bytes/writer.h"
#include "settings.h"

namespace halvo::python {
namespace {

static_assert(settings::kBufferCipherKey.size() == AES128_KEY_SIZE, "HALVO_BUFFER_CIPHER_KEY must have 16 bytes");

/// Runs one direction of the cipher over whole blocks, in place.
void Apply(decltype(&aes128_set_encrypt_key) set_key, decltype(&aes128_encrypt) run, std::span<char> blocks) {
  aes128_ctx schedule;
  set_key(&schedule, reinterpret_cast<const std::uint8_t*>(settings::kBufferCipherKey.data()));
  auto* const data = reinterpret_cast<std::uint8_t*>(blocks.data());
  run(&schedule, blocks.size(), data, data);
  Wipe(&schedule, sizeof schedule);
}

}  // namespace

std::string EncryptBuffer(std::string_view plain) {
  const auto length = static_cast<std::uint32_t>(plain.size());
  std::string frame;
  frame.reserve(sizeof length + plain.size() + AES_BLOCK_SIZE);  // Growing would leave plain bytes in freed memory.
  bytes::Writer out(frame);
  out.Write(length);
  out.Append(plain);
  out.AppendZeros((AES_BLOCK_SIZE - plain.size() % AES_BLOCK_SIZE) % AES_BLOCK_SIZE);
  Apply(aes128_set_encrypt_key, aes128_encrypt, std::span(frame).subspan(sizeof length));
  return frame;
}

std::optional<std::string> DecryptBuffer(std::string_view frame) {
  bytes::Reader in(bytes::AsBytes(frame));
  const auto length = in.Read<std::uint32_t>();
  if (!length || in.Remaining() % AES_BLOCK_SIZE != 0 || *length > in.Remaining()) return std::nullopt;

  std::string plain(bytes::AsText(in.Rest()));
  Apply(aes128_set_decrypt_key, aes128_decrypt, plain);
  Wipe(plain.data() + *length, plain.size() - *length);
  plain.resize(*length);
  return plain;
}

void Wipe(void* data, std::size_t size) { std::fill_n(static_cast<volatile char*>(data), size, 0); }

}  // namespace halvo::python
