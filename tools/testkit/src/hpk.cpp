/*
 * Builds HPK packages for tests through HpkWriter: whole ones from a map of names to contents, or
 * one with a single entry whose bytes and sizes the caller dictates. ZstdZeroRuns makes zstd data
 * that is tiny next to what it unpacks to.
 */
#include "testkit/hpk.h"

#include <stdexcept>

#include "hpk/writer.h"
#include "hpk_zstd/zstd_codec.h"

namespace halvo::testkit {

namespace fs = std::filesystem;

void WriteHpk(const fs::path& path, const std::map<std::string, std::string>& files, HalvoCompressType compression) {
  RegisterZSTD();
  fs::remove(path);
  fs::create_directories(path.parent_path());
  HpkWriter writer;
  const auto refuse = [&](const std::string& what) {
    throw std::runtime_error("cannot " + what + " " + path.string());
  };
  if (!writer.Open(io::GetOpener(io::OpenerType_CFile), path.string(), nullptr, 0)) refuse("create");
  for (const auto& [name, contents] : files) {
    if (!writer.AddFile(name, contents, compression)) refuse("add " + name + " to");
  }
  if (!writer.Flush()) refuse("complete");
}

void WriteHpkEntry(const fs::path& path, const std::string& name, std::string_view stored,
                   HalvoCompressType compression, std::uint64_t claimed) {
  RegisterZSTD();
  fs::create_directories(path.parent_path());
  HpkWriter writer;
  // The stored bytes go in as they are. One size comes from them and the other from `claimed`, so
  // the two need not agree; both are cut to 32 bits.
  const HalvoIndex record = {.id = static_cast<std::uint32_t>(NameHashMurmur3(name.c_str())),
                             .compress_size = static_cast<std::uint32_t>(stored.size()),
                             .uncompress_size = static_cast<std::uint32_t>(claimed),
                             .decompress_type = static_cast<HalvoDecompressType>(compression)};
  if (!writer.Open(io::GetOpener(io::OpenerType_CFile), path.string(), nullptr, 0) ||
      !writer.AddRawFile(record, stored.data(), name.c_str()) || !writer.Flush()) {
    throw std::runtime_error("cannot write " + path.string());
  }
}

std::string ZstdZeroRuns(std::uint64_t size) {
  constexpr std::uint32_t kBlock = 128 * 1024, kRunBlock = 1 << 1, kLastBlock = 1;
  std::string frame("\x28\xB5\x2F\xFD\x00\x38", 6);  // The magic, no flags, and a window of 128 KiB.
  for (std::uint64_t done = 0; done < size; done += kBlock) {
    // Each block takes four bytes: a 24-bit little-endian header of size, type and last flag, then
    // the byte to repeat. For a size of 200000 the headers are 0x100002 and 0x100003, which stand
    // for 262144 zeros, as whole blocks round the size up.
    const std::uint32_t header = kBlock << 3 | kRunBlock | (done + kBlock >= size ? kLastBlock : 0);
    frame += {static_cast<char>(header), static_cast<char>(header >> 8), static_cast<char>(header >> 16), '\0'};
  }
  return frame;
}

}  // namespace halvo::testkit
