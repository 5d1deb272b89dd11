// An input is a length byte, that many bytes of the index file without its check value, and the sub-file "31323334".
#include "bytes/reader.h"
#include "bytes/writer.h"
#include "hpk_zstd/zstd_codec.h"
#include "hvfilesystem/package_loader.h"
#include "hvfilesystem/ppk_package.h"
#include "hvio/entry_ceiling.h"
#include "testkit/fuzz.h"

using namespace halvo;

HALVO_FUZZ_TARGET(input) {
  constexpr std::uint64_t kCeiling = 16 << 20;  // Entries that claim more are refused before anything is allocated.
  io::SetEntryCeilings({kCeiling, kCeiling});
  RegisterZSTD();
  bytes::Reader in(bytes::AsBytes(input));
  std::string index(in.TakeText(in.Read<std::uint8_t>().value_or(0)).value_or(""));
  bytes::Writer(index).Write(NameHashLegacy(index.data(), index.size()));
  std::string package = testkit::FuzzInputFile("input.ppk", index);
  testkit::FuzzInputFile("31323334", bytes::AsText(in.Rest()));
  package.resize(package.size() - std::string_view(".ppk").size());

  const auto loader =
      filesystem::HVPpkLoaderCreator::Instance()->Create(io::GetOpener(io::OpenerType_Sys), package, 0, false);
  for (const char* name : {"a", "b"}) {
    char buffer[4096];
    for (const bool stream : {false, true}) {
      if (const auto file = loader->Open(name, stream)) file->Read(buffer, sizeof buffer);
    }
    loader->OpenZip(name);
  }
}
