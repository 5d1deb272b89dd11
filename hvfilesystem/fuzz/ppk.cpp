// An input is a length byte, that many bytes of the index file without its check value, and the sub-file "31323334".
#include "bytes/reader.h"
#include "bytes/writer.h"
#include "hpk_zstd/zstd_codec.h"
#include "hvfilesystem/ppk_package.h"
#include "testkit/files.h"

using namespace halvo;

extern "C" int LLVMFuzzerTestOneInput(const char* data, std::size_t size) {
  static const testkit::TempDir dir;
  RegisterZSTD();
  bytes::Reader in(bytes::AsBytes(data, size));
  std::string index(in.TakeText(in.Read<std::uint8_t>().value_or(0)).value_or(""));
  bytes::Writer(index).Write(NameHashLegacy(index.data(), index.size()));
  dir.Write("input.ppk", index);
  dir.Write("31323334", bytes::AsText(in.Rest()));

  const auto loader =
      filesystem::HVPpkLoaderCreator::Instance()->Create(io::GetOpener(io::OpenerType_Sys), dir / "input", 0, false);
  for (const char* name : {"a", "b"}) {
    char buffer[4096];
    for (const bool stream : {false, true}) {
      if (const auto file = loader->Open(name, stream)) file->Read(buffer, sizeof buffer);
    }
    loader->OpenZip(name);
  }
  return 0;
}
