/*
 * Tests the writer and the reader against each other through real files in a temporary directory.
 * The fixture opens a writer for each test; the tests add entries, flush, open the result with the
 * reader and compare what it finds and loads. Some open the writer again with another index room,
 * since that decides where Flush puts the index. Others change the file's bytes, the reader's key
 * or its hash function to see that wrong contents are refused.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "hpk/codec.h"
#include "hpk/reader.h"
#include "hpk/writer.h"
#include "hvio/entry_ceiling.h"
#include "testkit/files.h"
#include "testkit/log_capture.h"
#include "testkit/process.h"

namespace halvo {
namespace {

using testing::ElementsAre;

constexpr HalvoCompressType kCompressions[] = {COMPRESS_TYPE_NONE, COMPRESS_TYPE_ZLIB, COMPRESS_TYPE_LZ4_HC,
                                               COMPRESS_TYPE_LZ4_FAST};
constexpr HalvoEncryptType kCiphers[] = {ENC_NONE, ENC_SIMPLE, ENC_RC4, ENC_AES};
// At 28 bytes a record this is 280 bytes, so the first entry starts at 64 + 280 = 344.
constexpr std::uint32_t kRoomForTen = 10 * sizeof(HalvoIndex);

// Compressible text of 2054 bytes: 200 lines with six fixed characters each, and 854 digits.
std::string Text() {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i * i) + '\n';
  return text;
}

class ArchiveTest : public testing::Test {
 protected:
  ArchiveTest() { EXPECT_TRUE(writer.Open(opener, path, nullptr, kRoomForTen)); }

  bool FlushAndOpen() { return writer.Flush() && reader.Open(opener, path); }

  std::optional<std::string> Load(const HalvoIndex* record) const {
    // The reader writes uncompress_size bytes and takes no length, so the buffer must have that
    // size first. A null record gives an empty buffer and a refusal.
    std::string contents(record ? record->uncompress_size : 0, '\0');
    return reader.Load(contents.data(), record) ? std::optional(contents) : std::nullopt;
  }
  std::optional<std::string> Load(const std::string& name) const { return Load(reader.GetIndex(name.c_str())); }

  // Declared before path, which is built from it. Members are destroyed in reverse, so the reader
  // and the writer go before the directory does.
  testkit::TempDir dir;
  std::string path = dir / "test.hpk";
  io::Opener* opener = io::GetOpener(io::OpenerType_Sys);
  HpkWriter writer;
  HpkReader reader;
};

TEST_F(ArchiveTest, EveryCompressionAndCipherComesBackWithItsKeyOnly) {
  // The mebibyte of one letter comes near the best ratios that CanExpandTo allows: it needs at
  // least 1017 stored bytes for zlib and 4113 for LZ4. A bound set too tight would refuse it.
  const std::string kContents[] = {"", "seven b", Text(), std::string(1 << 20, 'a')};
  struct Entry {
    std::string name, contents;
    bool is_secret;
  };
  std::vector<Entry> entries;
  writer.key[15] = 1;
  for (const auto compression : kCompressions) {
    for (const auto cipher : kCiphers) {
      for (const std::string& contents : kContents) {
        // Empty contents are not counted as secret: stored without compression they leave no byte
        // to encrypt, so they load under any key.
        entries.push_back({std::to_string(entries.size()), contents, cipher != ENC_NONE && !contents.empty()});
        ASSERT_TRUE(writer.AddFile(entries.back().name, contents, compression, cipher));
      }
    }
  }
  // The 64 records take 1792 bytes against the 280 reserved, so this covers the index that is
  // appended after the contents.
  ASSERT_TRUE(FlushAndOpen());  // With far more entries than the index has room for.

  for (const Entry& entry : entries) EXPECT_FALSE(entry.is_secret && Load(entry.name)) << entry.name;
  reader.key[15] = 1;
  for (const Entry& entry : entries) EXPECT_TRUE(Load(entry.name) == entry.contents) << entry.name;
}

TEST_F(ArchiveTest, EveryIdIsFoundAtEverySize) {
  // Ids at both ends of the range and on both sides of where the lookup's buckets split it, in archives of many sizes.
  std::vector<std::uint32_t> ids = {0, 1, 0xffffffff, 0xfffffffe, 0x80000000, 0x7fffffff};
  // The factor is odd, so its products modulo 2^32 do not repeat. A repeated id would make
  // AddRawFile fail.
  for (std::uint32_t i = 0; ids.size() < 70; ++i) ids.push_back(0x9e3779b9u * (i + 7));
  // The reader plans for four records a bucket and doubles the buckets as needed: 1 and 4 records
  // use one bucket, 5 use two, 17 use eight and 70 use 32.
  for (const std::size_t count : {std::size_t{1}, std::size_t{4}, std::size_t{5}, std::size_t{17}, ids.size()}) {
    ASSERT_TRUE(writer.Open(opener, path, nullptr, kRoomForTen));
    for (std::size_t i = 0; i < count; ++i) {
      ASSERT_TRUE(writer.AddRawFile({.id = ids[i], .compress_size = 1, .uncompress_size = 1}, "x"));
    }
    ASSERT_TRUE(FlushAndOpen());
    // Goes through the ids that were not added too, which must be missed and not answered with a
    // neighbour.
    for (std::size_t i = 0; i < ids.size(); ++i) {
      const HalvoIndex* record = reader.GetIndex(ids[i]);
      EXPECT_EQ(record != nullptr, i < count) << count << " entries, id " << ids[i];
      if (record) {
        EXPECT_EQ(record->id, ids[i]);
      }
    }
  }
}

TEST_F(ArchiveTest, TheFileIsLaidOutAsDocumented) {
  // Python unpacks the file by explicit offsets and widths, so a changed struct shows here even
  // where the writer and the reader still agree with each other.
  constexpr char kReadArchive[] = R"(
import struct, sys, zlib
file = open(sys.argv[1], "rb").read()
magic, version, hash_type, *contents_version, count, names, index, size = struct.unpack_from("<4s7I2Q", file)
id, low, stored, original, _, _, codec, cipher, high = struct.unpack_from("<6IHBB", file, index)
print(magic, version, hash_type, contents_version, count, index, size == len(file), file[-names:])
print(hex(id), low, high, original, codec, cipher, zlib.decompress(file[low:low + stored]))
)";
  // Must come before AddFile, which computes the id with the type set at that time.
  writer.SetType(HASH_VS2012);
  writer.SetVersion(7, 8, 9);
  ASSERT_TRUE(writer.AddFile("foobar", "hello", COMPRESS_TYPE_ZLIB));
  ASSERT_TRUE(FlushAndOpen());
  EXPECT_EQ(testkit::OutputOf(testkit::Python({"-c", kReadArchive, path})),
            "b'HVPK' 1 1 [7, 8, 9] 1 64 True b'foobar\\x00'\n0xbf9cf968 344 0 5 1 0 b'hello'\n");
  EXPECT_EQ(Load("foobar"), "hello");
  EXPECT_THAT(reader.FileNames(), ElementsAre("foobar"));
}

TEST_F(ArchiveTest, ARawEntryIsRecordedByItsDecompressionCode) {
  // An LZ4 block without a match: the high half of the token 0x50 announces five literals, so 6
  // stored bytes decode to 5.
  const std::string kLiteralsOnly = "\x50hello";
  // The offset is nonsense on purpose, as AddRawFile puts its own in place of it.
  HalvoIndex record = {.id = 42, .offset_low = ~0u, .compress_size = 6, .uncompress_size = 5};
  const auto add_as = [&](int code) {
    record.decompress_type = static_cast<HalvoDecompressType>(code);
    return writer.AddRawFile(record, kLiteralsOnly.data());
  };
  EXPECT_FALSE(add_as(COMPRESS_TYPE_NONE)) << "the sizes differ";
  EXPECT_FALSE(add_as(99));
  // Succeeds with the id of the two refused calls, which shows that a refusal leaves no record
  // behind.
  EXPECT_TRUE(add_as(COMPRESS_TYPE_LZ4_FAST));
  EXPECT_FALSE(add_as(COMPRESS_TYPE_LZ4_FAST)) << "the id is taken";
  // With both sizes zero, null data is accepted, so only the cipher, one above ENC_AES, can cause
  // the refusal.
  EXPECT_FALSE(writer.AddRawFile({.id = 43, .encrypt_type = static_cast<HalvoEncryptType>(4)}, nullptr));

  std::uint32_t offset = 0, size = 0;
  ASSERT_TRUE(writer.GetIndexInfoById(42, offset, size));
  ASSERT_TRUE(FlushAndOpen());
  EXPECT_EQ(reader.GetIndex(42)->decompress_type, DECOMPRESS_TYPE_LZ4);
  EXPECT_EQ(Load(reader.GetIndex(42)), "hello");
  char raw[64];
  // Asks for 64 bytes and gets 6: the index lies in its room and the entry has no name, so the
  // file ends with the entry.
  EXPECT_EQ(std::string(raw, reader.LoadRaw(raw, offset, sizeof raw)), kLiteralsOnly);
  EXPECT_EQ(size, 6);
}

TEST_F(ArchiveTest, OffsetsHaveFortyBits) {
  // The first entry lands at 0xFFFFFFFF + 64 = 0x10000003F, whose bit 32 goes to offset_high. That
  // is also why GetIndexInfo has to fail below.
  ASSERT_TRUE(writer.Open(opener, path, nullptr, 0xFFFFFFFF));  // The room is a hole in the file.
  ASSERT_TRUE(writer.AddFile("far", "away"));
  ASSERT_TRUE(FlushAndOpen());
  EXPECT_EQ(reader.GetIndex("far")->offset_high, 1);
  EXPECT_EQ(Load("far"), "away");
  std::uint32_t offset = 0, size = 0;
  EXPECT_FALSE(writer.GetIndexInfo("far", offset, size));
}

TEST_F(ArchiveTest, OnlyWhatWasFlushedIsThere) {
  for (const auto type : {io::OpenerType_Sys, io::OpenerType_CFile}) {
    ASSERT_TRUE(writer.Open(io::GetOpener(type), path, nullptr, 0));
    ASSERT_TRUE(writer.AddFile("first", "1"));
    EXPECT_FALSE(reader.Open(opener, path)) << "also over an older archive";
    ASSERT_TRUE(writer.Flush());
    // These bytes go after the flushed archive. The header still gives the old size, from which
    // the reader finds the old names, so the new entry stays unseen.
    ASSERT_TRUE(writer.AddFile("second", "2"));
    ASSERT_TRUE(reader.Open(opener, path));
    EXPECT_THAT(reader.FileNames(), ElementsAre("first"));
    ASSERT_TRUE(FlushAndOpen());
    EXPECT_EQ(Load("first").value() + Load("second").value(), "12");
  }
}

TEST_F(ArchiveTest, NoCutAndNoChangedByteGivesWrongContents) {
  const std::string kContents = "some contents, some contents";
  ASSERT_TRUE(writer.Open(opener, path, nullptr, 0));
  ASSERT_TRUE(writer.AddFile("plain", kContents) && writer.AddFile("packed", kContents, COMPRESS_TYPE_LZ4_FAST));
  ASSERT_TRUE(writer.Flush());
  const std::string sound = dir.Read("test.hpk");

  for (std::size_t i = 0; i < sound.size(); ++i) {
    SCOPED_TRACE(i);
    // A cut file is shorter than its header says or lacks a whole header, so it must not even
    // open.
    EXPECT_FALSE(reader.Open(opener, dir.Write("cut.hpk", sound.substr(0, i))));
    std::string damaged = sound;
    damaged[i] ^= 0x20;
    // Damage to an entry's contents is not seen on opening, so such a file may open. Load must
    // then refuse the entry; value_or lets a refusal pass and catches wrong contents.
    if (!reader.Open(opener, dir.Write("damaged.hpk", damaged))) continue;
    EXPECT_EQ(Load("plain").value_or(kContents), kContents);
    EXPECT_EQ(Load("packed").value_or(kContents), kContents);
    EXPECT_THAT(reader.FileNames(), testing::AnyOf(ElementsAre(), ElementsAre("plain", "packed")));
  }
}

TEST_F(ArchiveTest, AListedEntryIsFoundByItsOwnNameAlone) {
  // Two names with one MurmurHash3, and one entry that was added by its id, without a name.
  constexpr char kPacked[] = "m9093", kSameId[] = "m30972", kById[] = "by id";
  ASSERT_EQ(NameHashMurmur3(kPacked), NameHashMurmur3(kSameId));
  ASSERT_TRUE(writer.AddFile(kPacked, "packed") && writer.AddFile("other", "other"));
  const HalvoIndex unnamed = {
      .id = static_cast<std::uint32_t>(NameHashMurmur3(kById)), .compress_size = 3, .uncompress_size = 3};
  ASSERT_TRUE(writer.AddRawFile(unnamed, "raw"));
  ASSERT_TRUE(FlushAndOpen());

  EXPECT_EQ(Load(kPacked), "packed");
  // The id leads to the record of kPacked, but the check kept for its listed name differs, so the
  // look-up by name fails. By the bare id, below, no name is compared.
  EXPECT_EQ(reader.GetIndex(kSameId), nullptr);
  // No listed name has this id, so the record has no check and any name that hashes to it is
  // accepted.
  EXPECT_EQ(Load(kById), "raw");
  EXPECT_EQ(reader.GetIndex(static_cast<std::uint32_t>(NameHashMurmur3(kSameId)))->id, reader.GetIndex(kPacked)->id);

  // Other functions: the first gives every listed name the same id, the second gives "other" that of kPacked.
  const struct {
    NameHashFunc hash;
    std::string other;
  } kFunctions[] = {
      {[](const char* name) { return NameHashMurmur3(name); }, "other"},
      {[](const char* name) { return NameHashMurmur3(std::string_view(name) == "other" ? "m9093" : name); }, "packed"},
  };
  for (const auto& [hash, other] : kFunctions) {
    // The first function agrees with the archive's own on the listed names, so the reader goes on
    // using its checks. The second differs on "other", so each look-up reads the names instead.
    reader.name_hash = hash;
    EXPECT_EQ(Load(kPacked), "packed");
    EXPECT_EQ(reader.GetIndex(kSameId), nullptr);
    EXPECT_EQ(Load(kById), "raw");
    EXPECT_EQ(Load("other"), other);
  }
}

TEST_F(ArchiveTest, AnEntryThatTheTableNamesTwiceIsFoundByBothNames) {
  // The writer refuses a second name with a taken id, so the table is changed after it: "ab1234" becomes "m30972".
  constexpr char kPacked[] = "m9093", kRenamed[] = "ab1234", kSameId[] = "m30972";
  ASSERT_TRUE(writer.AddFile(kPacked, "packed") && writer.AddFile(kRenamed, "renamed") && writer.Flush());
  std::string file = dir.Read("test.hpk");
  // The table ends in "ab1234" and its NUL, 7 bytes. The 6 before the NUL are replaced by as many,
  // so no size or offset changes.
  file.replace(file.size() - sizeof kRenamed, sizeof kRenamed - 1, kSameId);
  HalvoHeader header;
  std::memcpy(&header, file.data(), sizeof header);
  header.names_hash = NameHashXXH(file.data() + file.size() - header.names_size, header.names_size);
  // The order matters: this hash covers names_hash, which has just been changed. The index is
  // untouched and keeps its hash.
  header.header_hash = NameHashXXH(reinterpret_cast<const char*>(&header), offsetof(HalvoHeader, header_hash));
  file.replace(0, sizeof header, reinterpret_cast<const char*>(&header), sizeof header);
  ASSERT_TRUE(reader.Open(opener, dir.Write("renamed.hpk", file)));

  EXPECT_EQ(Load(kPacked), "packed");
  // Both names now hash to one record. The reader keeps one check beside the record and the other
  // in more_checks_, and either confirms the look-up.
  EXPECT_EQ(Load(kSameId), "packed");
  EXPECT_EQ(Load(kRenamed), "renamed") << "no name of the table has its id any more";
  EXPECT_THAT(reader.FileNames(), ElementsAre(kPacked, kSameId));
}

TEST_F(ArchiveTest, RecordsFromElsewhereAreChecked) {
  writer.key[0] = 1;
  ASSERT_TRUE(writer.AddFile("secret", "contents", COMPRESS_TYPE_NONE, ENC_RC4));
  ASSERT_TRUE(FlushAndOpen());
  HalvoIndex unhashed = *reader.GetIndex("secret");
  // Without hashes of its own, the record is checked by those of the archive's record with the
  // same id and offset. RC4 without compression would otherwise give garbage with no sign of
  // failure.
  unhashed.compress_hash = unhashed.uncompress_hash = 0;
  EXPECT_EQ(Load(&unhashed), std::nullopt) << "the key is wrong";
  reader.key[0] = 1;
  EXPECT_EQ(Load(&unhashed), "contents");

  // In turn: sizes that differ without compression, an end beyond the archive, an offset of 2^32,
  // and 100,000 bytes out of 8 where zlib can give 8256.
  const HalvoIndex kUnsound[] = {
      {.offset_low = 64, .compress_size = 9, .uncompress_size = 8},
      {.offset_low = 64, .compress_size = 1000, .uncompress_size = 1000},
      {.compress_size = 1, .uncompress_size = 1, .offset_high = 1},
      {.compress_size = 8, .uncompress_size = 100'000, .decompress_type = DECOMPRESS_TYPE_ZLIB},
  };
  for (const HalvoIndex& record : kUnsound) EXPECT_FALSE(reader.CanHold(record) || Load(&record));
}

TEST_F(ArchiveTest, ACompressedEntryAboveTheCeilingOfDataIsNotHeld) {
  ASSERT_TRUE(writer.AddFile("packed", Text(), COMPRESS_TYPE_ZLIB) && writer.AddFile("plain", Text()));
  ASSERT_TRUE(FlushAndOpen());
  const io::EntryCeilings defaults = io::GetEntryCeilings();
  // One byte below the 2054 of the text, so the entry is just over the ceiling.
  io::SetEntryCeilings({defaults.scripts, Text().size() - 1});
  {
    const testkit::LogCapture log;
    EXPECT_FALSE(reader.CanHold(*reader.GetIndex("packed")));
    EXPECT_EQ(Load("packed"), std::nullopt);
    EXPECT_EQ(Load("plain"), Text()) << "its bytes are all in the archive";
    // Asked by its record alone, with no name, the refusal is still logged, once for each ask.
    const std::string refusal = " would decompress to " + std::to_string(Text().size()) + " bytes, above the data " +
                                "ceiling of " + std::to_string(Text().size() - 1);
    // The two are the direct CanHold and the one inside Load.
    EXPECT_EQ(std::ranges::count_if(log.Lines(), [&](const std::string& line) { return line.ends_with(refusal); }), 2);
  }
  // The ceilings are not part of the fixture, so they are put back here for the tests that follow.
  // The reader need not be opened again, as it asks for them at each load.
  io::SetEntryCeilings(defaults);
  EXPECT_EQ(Load("packed"), Text());
}

TEST_F(ArchiveTest, UnopenedReadersAndWritersDoNothing) {
  ASSERT_TRUE(writer.AddFile("a", "1") && FlushAndOpen());
  // A copy, because the failed Open below clears the records that GetIndex points into.
  const HalvoIndex record = *reader.GetIndex("a");
  EXPECT_FALSE(reader.Open(opener, dir / "missing"));
  char byte;
  EXPECT_FALSE(reader.GetIndex("a") || reader.GetHandler() || Load(&record) || reader.LoadRaw(&byte, 0, 1));
  EXPECT_THAT(reader.FileNames(), ElementsAre());

  EXPECT_FALSE(writer.Open(opener, dir / "missing/test.hpk", nullptr, 0));
  EXPECT_FALSE(writer.AddFile("a", "1") || writer.Flush());
}

}  // namespace
}  // namespace halvo
