/*
 * Turns contents into ccz files and back, in memory. Loading matches the signature, checks the
 * header and the sizes before it allocates, removes the pad, decompresses, and compares the hash
 * last, since it covers the contents. MakeCcz takes the reverse path and always compresses with
 * zlib. An enciphered file needs the pad that InitCczCryptor has filled from the same key.
 */
#include "hpk/ccz.h"

#include <algorithm>
#include <memory>
#include <span>

#include "bytes/reader.h"
#include "bytes/writer.h"
#include "hpk/codec.h"
#include "hvio/entry_ceiling.h"
#include "layout.h"

namespace halvo {
namespace {

constexpr std::string_view kEncipheredSignature = "CCZp";
constexpr std::string_view kOpenSignature = "CCZ!";
constexpr std::uint16_t kCczVersion = 1;

/// What follows the signature.
struct CczHeader {
  std::uint16_t version;
  HalvoDecompressType codec;
  std::uint32_t contents_hash;
  std::uint32_t contents_size;
};
// The signature's 4 bytes and the fields' 2 + 2 + 4 + 4 make 16.
static_assert(kOpenSignature.size() + sizeof(CczHeader) == kCczHeaderSize);

// XOR undoes itself, so loading and making share this. The pad repeats: byte 4096 meets pad[0]
// again.
void ApplyPad(std::span<char> body, const CczCryptor& cryptor) {
  for (std::size_t i = 0; i < body.size(); ++i) body[i] ^= static_cast<char>(cryptor.pad[i % sizeof cryptor.pad]);
}

}  // namespace

void InitCczCryptor(CczCryptor& cryptor) {
  // Encrypt works in place, so without the zeros a second call would encipher the old pad and give
  // another result for the same key.
  std::ranges::fill(cryptor.pad, 0);
  Encrypt(ENC_AES, reinterpret_cast<char*>(cryptor.pad), sizeof cryptor.pad, cryptor.key);
}

bool HasCczSignature(std::string_view bytes) {
  return bytes.starts_with(kEncipheredSignature) || bytes.starts_with(kOpenSignature);
}

char* LoadCcz(const char* data, std::size_t size, const CczCryptor& cryptor, std::size_t* out_size,
              std::string_view name) {
  *out_size = 0;
  bytes::Reader in(bytes::AsBytes(data, size));
  const bool enciphered = in.Match(kEncipheredSignature);
  if (!enciphered && !in.Match(kOpenSignature)) return nullptr;
  const auto header = in.Read<CczHeader>();
  if (!header || header->version != kCczVersion || in.Remaining() > kLargestBlock) return nullptr;
  if (!CanExpandTo(header->codec, static_cast<std::uint32_t>(in.Remaining()), header->contents_size)) return nullptr;
  if (!io::FitsEntryCeiling("", name, header->contents_size)) return nullptr;

  // A copy, because ApplyPad writes in place and the caller's data is const.
  std::string body(bytes::AsText(in.Rest()));
  if (enciphered) ApplyPad(body, cryptor);
  const std::size_t contents_size = header->contents_size;
  auto contents = std::make_unique_for_overwrite<char[]>(contents_size + 1);
  if (!HalvoDecompress(header->codec, body.data(), body.size(), contents.get(), contents_size)) return nullptr;
  // For a body stored without compression, this is the check that notices a wrong key.
  if (EntryHash({contents.get(), contents_size}) != header->contents_hash) return nullptr;

  contents[contents_size] = '\0';
  *out_size = contents_size;
  return contents.release();
}

char* LoadCcz(io::Input& input, const CczCryptor& cryptor, std::size_t* out_size) {
  *out_size = 0;
  // Refuses by size before the string for the whole file is allocated.
  if (input.Size() > kCczHeaderSize + kLargestBlock) return nullptr;
  std::string file(input.Size(), '\0');
  if (!input.ReadExactlyAt(0, file.data(), file.size())) return nullptr;
  return LoadCcz(file.data(), file.size(), cryptor, out_size, input.Path());
}

std::string MakeCcz(std::string_view contents, const CczCryptor* cryptor) {
  if (contents.size() > kLargestBlock) return {};
  // Capacity going in, compressed size coming out: 1000 bytes of contents get room for 2524, and
  // the resize cuts off what was not used.
  std::size_t body_size = CompressCapacity(contents.size());
  std::string body(body_size, '\0');
  if (!HalvoCompress(COMPRESS_TYPE_ZLIB, contents.data(), contents.size(), body.data(), &body_size)) return {};
  body.resize(body_size);
  if (cryptor) ApplyPad(body, *cryptor);

  std::string file(cryptor ? kEncipheredSignature : kOpenSignature);
  bytes::Writer out(file);
  out.Write(CczHeader{.version = kCczVersion,
                      .codec = DECOMPRESS_TYPE_ZLIB,
                      .contents_hash = EntryHash(contents),
                      .contents_size = static_cast<std::uint32_t>(contents.size())});
  out.Append(body);
  return file;
}

}  // namespace halvo
