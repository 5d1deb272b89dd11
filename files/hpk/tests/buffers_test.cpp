/*
 * Checks the ciphers, the codecs, the CCZ container and the conflict resolver on small buffers in
 * memory. Encrypted and Decoded wrap the calls that work in place or through an output size, so
 * that a test can compare whole strings. Refusals are tested as closely as successes: bad input
 * has to give false or null, and where a caller already holds a key or a loaded table, that must
 * survive.
 */
#include <gmock/gmock.h>

#include "hpk/ccz.h"
#include "hpk/cipher.h"
#include "hpk/codec.h"
#include "hpk/conflict_resolver.h"
#include "hvio/entry_ceiling.h"
#include "testkit/process.h"

namespace halvo {
namespace {

using namespace std::literals;

std::string Encrypted(HalvoEncryptType type, std::string buffer, const HpkKey& key) {
  EXPECT_TRUE(Encrypt(type, buffer.data(), buffer.size(), key));
  return buffer;
}

// The size starts at 1 so that the check after a failure proves LoadCcz wrote the zero itself.
std::optional<std::string> Decoded(std::string_view file, const CczCryptor& cryptor) {
  std::size_t size = 1;
  const std::unique_ptr<char[]> contents(LoadCcz(file.data(), file.size(), cryptor, &size));
  if (contents) return std::string(contents.get(), size);
  EXPECT_EQ(size, 0);
  return std::nullopt;
}

TEST(Ciphers, TheyMatchPublishedVectors) {
  constexpr HpkKey kCounting = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  // Over zero bytes a stream cipher's output is its keystream, which can be compared with the
  // vector directly.
  EXPECT_EQ(Encrypted(ENC_RC4, std::string(8, '\0'), kCounting), "\x9a\xc7\xcc\x9a\x60\x9d\x1e\xf7");  // RFC 6229
  // 128 bytes make the vector 80 00 ... 00, the first block of NIST's variable-text test of AES.
  EXPECT_EQ(Encrypted(ENC_AES, std::string(128, '\0'), {}).substr(0, 16),
            "\x3a\xd7\x8e\x72\x6c\x1e\xc0\x2b\x7e\xbf\xe9\x2b\x23\xd9\xec\x34");
}

TEST(Ciphers, TheyWorkInPlaceOnAnyLength) {
  constexpr HpkKey kKey = {7};
  for (const auto type : {ENC_SIMPLE, ENC_RC4, ENC_AES}) {
    for (const std::size_t size : {4, 16, 17, 129, 5000}) {
      const std::string plain(size, 'x');
      std::string buffer = Encrypted(type, plain, kKey);
      EXPECT_NE(buffer, plain);
      // ENC_SIMPLE must leave everything after the first 128 bytes as it was, and the other two
      // must not. At size 129 that rests on a single byte.
      if (size > 128) {
        EXPECT_EQ(buffer.substr(128) == plain.substr(128), type == ENC_SIMPLE);
      }
      EXPECT_TRUE(Decrypt(type, buffer.data(), size, kKey));
      EXPECT_EQ(buffer, plain);
    }
  }
  EXPECT_FALSE(Encrypt(static_cast<HalvoEncryptType>(4), nullptr, 0, kKey));
}

TEST(Ciphers, KeyDigitsAreANumberStoredLowByteFirst) {
  // "aBc" is 0xABC, stored as bc 0a. In the longest case the last 32 digits fill the 16 bytes, its
  // final "10" becoming the first byte, and the "zz" in front is ignored. A sign or a "0x" is not
  // a digit and is refused.
  const std::pair<const char*, std::optional<std::string>> kCases[] = {
      {"", ""},
      {"aBc", "\xbc\x0a"},
      {"zz0f0e0d0c0b0a09080706050403020110", "\x10\1\2\3\4\5\6\7\10\11\12\13\14\15\16\17"},
      {"1g", {}},
      {"-1", {}},
      {"0x1", {}},
  };
  for (const auto& [digits, bytes] : kCases) {
    HpkKey key = {'o', 'l', 'd'};
    EXPECT_EQ(ParseKeyDigits(digits, key), bytes.has_value()) << digits;
    // A refused string must leave the old key whole. An accepted short one must clear the rest:
    // after "aBc" the third byte is 0, no longer 'd'.
    std::string expected = bytes.value_or("old");
    expected.resize(sizeof key);
    EXPECT_EQ(std::string(std::begin(key), std::end(key)), expected) << digits;
  }
}

TEST(Codecs, TheyFailRatherThanOverrunOrFallShort) {
  const std::string text = "a text that does not get any shorter";
  for (const auto type : {COMPRESS_TYPE_NONE, COMPRESS_TYPE_ZLIB, COMPRESS_TYPE_LZ4_HC, COMPRESS_TYPE_LZ4_FAST}) {
    SCOPED_TRACE(type);
    char packed[128], unpacked[128];
    std::size_t size = 8;
    EXPECT_FALSE(HalvoCompress(type, text.data(), text.size(), packed, &size));
    size = sizeof packed;
    ASSERT_TRUE(HalvoCompress(type, text.data(), text.size(), packed, &size));
    const HalvoDecompressType inverse = GetRelatedDecompressType(type);
    // The text has 36 bytes. Room for 35 would be overrun and an expected 37 would fall short, so
    // just the exact size may succeed.
    EXPECT_FALSE(HalvoDecompress(inverse, packed, size, unpacked, text.size() - 1));
    EXPECT_FALSE(HalvoDecompress(inverse, packed, size, unpacked, text.size() + 1));
    EXPECT_TRUE(HalvoDecompress(inverse, packed, size, unpacked, text.size()));
  }
  EXPECT_EQ(GetHalvoCompressFunc(COMPRESS_TYPE_NONE), nullptr);
  EXPECT_FALSE(HalvoDecompress(static_cast<HalvoDecompressType>(0xFFFF), "", 0, nullptr, 0));
}

TEST(Ccz, AFileWrittenFromTheDocumentationDecodes) {
  // Python builds the 16-byte little-endian header and the zlib data without MakeCcz, so a mistake
  // shared by MakeCcz and LoadCcz cannot hide here.
  constexpr char kWriteFile[] = R"(
import struct, sys, zlib
text, murmur3 = b"The quick brown fox jumps over the lazy dog", 0x2E4FF723
sys.stdout.buffer.write(struct.pack("<4sHHII", b"CCZ!", 1, 1, murmur3, len(text)) + zlib.compress(text))
)";
  EXPECT_EQ(Decoded(testkit::OutputOf(testkit::Python({"-c", kWriteFile})), {}),
            "The quick brown fox jumps over the lazy dog");
}

TEST(Ccz, AnEncipheredFileNeedsItsKeyAndAllItsBytes) {
  CczCryptor right = {.key = {1}}, wrong = {.key = {2}};
  InitCczCryptor(right);
  InitCczCryptor(wrong);
  const std::string file = MakeCcz("contents", &right);
  EXPECT_THAT(file, testing::StartsWith("CCZp"));
  EXPECT_EQ(Decoded(file, right), "contents");
  EXPECT_EQ(Decoded(file, wrong), std::nullopt);
  EXPECT_EQ(Decoded(MakeCcz("", nullptr), wrong), "");
  for (std::size_t i = 0; i < file.size(); ++i) {
    std::string damaged = file;
    damaged[i] ^= 0x40;
    // A flipped bit may go unnoticed, but then the contents must still be right; what is ruled out
    // is success with other contents.
    EXPECT_EQ(Decoded(damaged, right).value_or("contents"), "contents") << i;
    EXPECT_EQ(Decoded(file.substr(0, i), right), std::nullopt) << i;
  }
}

TEST(Ccz, AFileAboveTheCeilingOfDataIsNotDecoded) {
  const std::string file = MakeCcz(std::string(1000, 'x'), nullptr);
  const io::EntryCeilings defaults = io::GetEntryCeilings();
  io::SetEntryCeilings({defaults.scripts, 999});
  EXPECT_EQ(Decoded(file, {}), std::nullopt);
  // The ceilings outlive the test, so they are put back. Decoding again then shows that the limit
  // of 999 alone refused the 1000 bytes.
  io::SetEntryCeilings(defaults);
  EXPECT_EQ(Decoded(file, {}), std::string(1000, 'x'));
}

TEST(ConflictResolver, ItTakesOnlyAWholeFile) {
  // Numbers are four bytes, low byte first: the 2 is followed by two records, each an id and a
  // zero-terminated name. Their ids need not ascend, as 7 comes before 5. The s suffix keeps the
  // zeros in the string.
  const std::string file =
      "HVCF\1\0\0\0\2\0\0\0"
      "\7\0\0\0patch\0"
      "\5\0\0\0update\0"s;
  HpkConflictResolver resolver;
  ASSERT_TRUE(resolver.Load(file.data(), file.size()));
  // These refused loads come before the lookups on purpose: the table loaded first must still
  // answer.
  for (std::size_t size = 0; size < file.size(); ++size) EXPECT_FALSE(resolver.Load(file.data(), size));
  EXPECT_FALSE(resolver.Load(file.c_str(), file.size() + 1));
  EXPECT_THAT(resolver.Resolve(7), testing::Pointee("patch"s));
  EXPECT_THAT(resolver.Resolve(5), testing::Pointee("update"s));
  EXPECT_EQ(resolver.Resolve(6), nullptr);
}

}  // namespace
}  // namespace halvo
