#include <cstddef>

#include "bytes/bytes.h"
#include "bytes/checked.h"
#include "hpk/reader.h"
#include "hpk_zstd/zstd_codec.h"
#include "hvio/entry_ceiling.h"
#include "hvio/memory_input.h"
#include "testkit/fuzz.h"

using namespace halvo;

namespace {

/// Makes the hashes of the header and the tables right, as an attacker would, so that the fuzzer gets past them.
void MendHashes(std::string& file) {
  if (file.size() < sizeof(HalvoHeader)) return;
  const auto hash = [&](std::uint64_t offset, std::uint64_t size) {
    return bytes::Fits(offset, size, file.size()) ? NameHashXXH(file.data() + offset, size) : 0;
  };
  auto header = bytes::Load<HalvoHeader>(file.data());
  header.index_hash = hash(header.index_offset, header.entry_count * sizeof(HalvoIndex));
  header.names_hash = hash(header.archive_size - header.names_size, header.names_size);
  header.header_hash = NameHashXXH(reinterpret_cast<const char*>(&header), offsetof(HalvoHeader, header_hash));
  bytes::Store(file.data(), header);
}

}  // namespace

HALVO_FUZZ_TARGET(input) {
  constexpr std::uint64_t kCeiling = 16 << 20;  // Entries that claim more are refused before anything is allocated.
  io::SetEntryCeilings({kCeiling, kCeiling});
  RegisterZSTD();
  const auto file = std::make_shared<std::string>(input);
  MendHashes(*file);
  io::InputMemory memory("", nullptr, {file, file->data()}, file->size());

  HpkReader reader;
  reader.Open(&memory);
  for (const std::string& name : reader.FileNames()) reader.GetIndex(name.c_str());
  for (const HalvoIndex& record : reader.Indices()) {
    if (reader.CanHold(record))
      reader.Load(io::NewSharedBytes(record.uncompress_size).get(), reader.GetIndex(record.id));
  }
}
