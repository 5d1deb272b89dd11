/*
 * Holds the hashes to fixed values, the Murmur3 stream to the one-shot function, and the getters
 * to null for unknown types.
 */
#include "namehash/namehash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace halvo {
namespace {

TEST(NameHash, GivesThePublishedValuesWithAndWithoutALength) {
  const struct {
    NameHashType type;
    std::string text;
    std::uint32_t expected;
  } kCases[] = {
      {HASH_LEGACY, "", 0x811C9DC5},
      {HASH_LEGACY, "foobar", 0x31F0B262},
      {HASH_VS2012, "foobar", 0xBF9CF968},
      {HASH_VS2012, "\xFF", 0x7A0B824E},
      {HASH_MURMUR3, "", 0},
      {HASH_MURMUR3, "The quick brown fox jumps over the lazy dog", 0x2E4FF723},
      {HASH_XXH, "", 0x02CC5D05},
      {HASH_XXH, "Nobody inspects the spammish repetition", 0xE2293B2F},
  };
  for (const auto& [type, text, expected] : kCases) {
    SCOPED_TRACE(std::to_string(type) + ": " + text);
    // Only the form with a length gets the longer text, and it must stop before "tail" to give the
    // same value.
    const std::string longer = text + "tail";
    EXPECT_EQ(GetNameHashFunc(type)(text.c_str()), static_cast<std::int32_t>(expected));
    EXPECT_EQ(GetNameHashFuncWithLen(type)(longer.c_str(), text.size()), static_cast<std::int32_t>(expected));
  }
}

TEST(NameHash, MurmurInPiecesAgreesWithTheWhole) {
  const std::string kText = "The quick brown fox jumps over the lazy dog";
  ASSERT_EQ(NameHashMurmur3(kText.c_str()), static_cast<std::int32_t>(0x2E4FF723));
  // Blocks are four bytes, so the pieces fall short of them, match them or straddle them, and 64
  // takes the 43-byte text in one call. Sizes 7 and 8 end with and without a tail; at size 0, Add
  // is never called.
  for (const std::size_t piece : {1, 3, 4, 5, 17, 64}) {
    for (const std::size_t size : {0ul, 1ul, 7ul, 8ul, kText.size()}) {
      NameHashMurmur3Stream stream;
      for (std::size_t at = 0; at < size; at += piece) stream.Add(kText.data() + at, std::min(piece, size - at));
      EXPECT_EQ(stream.Finish(), NameHashMurmur3(kText.data(), size)) << piece << ", " << size;
    }
  }
}

TEST(NameHash, HasNoFunctionForAnUnknownType) {
  EXPECT_EQ(GetNameHashFunc(static_cast<NameHashType>(4)), nullptr);
  EXPECT_EQ(GetNameHashFuncWithLen(static_cast<NameHashType>(-1)), nullptr);
}

}  // namespace
}  // namespace halvo
