#pragma once

#include <array>

#include "hvio3/stream.h"

namespace halvo::hvio3 {

/// The 16 bytes that begin an asset stream, laid out as they are in it.
struct HVIO3_API AssetStreamHeader {
  AssetStreamHeader() = default;
  AssetStreamHeader(unsigned asset_type, unsigned asset_version);

  /// False when the stream is too short. The bytes that it lacks are read as zero.
  bool Read(Stream& stream);
  bool Write(Stream& stream) const;

  bool Check(unsigned asset_type, unsigned asset_version) const;

  /// Whether the bytes read were the start of a text XML file instead.
  bool CheckXml() const;

  std::array<char, 4> magic{};
  std::array<std::uint8_t, 4> type{};  ///< Most significant byte first, so that a four-letter code reads as text.
  std::uint32_t version = 0;
  std::uint32_t reserved = 0;
};

}  // namespace halvo::hvio3
