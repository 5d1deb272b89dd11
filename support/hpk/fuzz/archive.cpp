/*
 * Takes each fuzz input through the reader's whole path: it mends the hashes, opens the archive
 * from memory, lists the names and loads each indexed entry. A refused archive leaves the index
 * empty, so the loop then has nothing to load.
 */
#include <cstddef>

#include "bytes/bytes.h"
#include "bytes/checked.h"
#include "hpk/reader.h"
#include "hpk_zstd/zstd_codec.h"
#include "hvio/memory_input.h"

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
  // This hash covers the header's bytes in front of its own field, so the table hashes are set
  // first.
  header.header_hash = NameHashXXH(reinterpret_cast<const char*>(&header), offsetof(HalvoHeader, header_hash));
  bytes::Store(file.data(), header);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const char* data, std::size_t size) {
  RegisterZSTD();
  const auto file = std::make_shared<std::string>(data, size);
  MendHashes(*file);
  io::InputMemory input("", nullptr, {file, file->data()}, size);

  HpkReader reader;
  reader.Open(&input);
  reader.FileNames();
  for (const HalvoIndex& record : reader.Indices()) {
    // Ids are unique in an opened archive, so the look-up gives this same record.
    reader.Load(io::NewSharedBytes(record.uncompress_size).get(), reader.GetIndex(record.id));
  }
  return 0;
}
