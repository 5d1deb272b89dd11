/*
 * Builds, reads, writes and checks the 16-byte header of an asset stream, which is copied to and
 * from the stream as raw memory.
 */
#include "hvio3/asset_stream_header.h"

#include "bytes/bytes.h"

namespace halvo::hvio3 {
namespace {

constexpr std::array<char, 4> kMagic = {'H', 'A', 'L', 'V'};
constexpr std::string_view kXmlStart = "<?xml ";

// Read and Write copy the object's bytes as they are, so its layout is the stored format and its
// size must not change.
static_assert(bytes::Plain<AssetStreamHeader> && sizeof(AssetStreamHeader) == 16);

}  // namespace

AssetStreamHeader::AssetStreamHeader(unsigned asset_type, unsigned asset_version)
    : magic(kMagic), version(asset_version) {
  // The type is stored with its highest byte first, as Check loads it: 0x41424344 becomes the
  // bytes "ABCD".
  bytes::Store(type.data(), bytes::Swap<std::uint32_t>(asset_type));
}

bool AssetStreamHeader::Read(Stream& stream) {
  *this = {};
  return stream.Read(this, sizeof *this) == sizeof *this;
}

bool AssetStreamHeader::Write(Stream& stream) const { return stream.Write(this, sizeof *this) == sizeof *this; }

bool AssetStreamHeader::Check(unsigned asset_type, unsigned asset_version) const {
  return magic == kMagic && bytes::LoadBig<std::uint32_t>(type.data()) == asset_type && version == asset_version;
}

bool AssetStreamHeader::CheckXml() const {
  return bytes::AsText(bytes::AsBytes(this, sizeof *this)).starts_with(kXmlStart);
}

}  // namespace halvo::hvio3
