// Archives made to cost memory and time: each is refused or read, within its bound, in under a second.
#include <zlib.h>

#include <cstring>
#include <functional>

#include "fixtures.h"
#include "hpk/ccz.h"
#include "hpk/codec.h"
#include "hvio/entry_ceiling.h"
#include "testkit/cost.h"

namespace halvo::filesystem {
namespace {

using namespace std::literals;
using testkit::kMebibyte;

/// What reading costs besides the entry itself: the index, the decoders' state, the log.
constexpr std::uint64_t kConstant = 16 * kMebibyte;
constexpr io::EntryCeilings kSmallCeilings = {.scripts = kMebibyte, .data = 16 * kMebibyte};

/// Deflate data of zero bytes: a zlib stream, or a raw one for zip.
std::string Deflated(std::uint64_t size, bool raw) {
  const std::string zeros(size, '\0');
  z_stream stream = {};
  deflateInit2(&stream, 9, Z_DEFLATED, raw ? -15 : 15, 9, Z_DEFAULT_STRATEGY);
  std::string packed(deflateBound(&stream, size), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
  stream.avail_in = static_cast<uInt>(size);
  stream.next_out = reinterpret_cast<Bytef*>(packed.data());
  stream.avail_out = static_cast<uInt>(packed.size());
  deflate(&stream, Z_FINISH);
  packed.resize(stream.total_out);
  deflateEnd(&stream);
  return packed;
}

std::string Lz4Zeros(std::uint64_t size) {
  const std::string zeros(size, '\0');
  std::size_t packed_size = CompressCapacity(size);
  std::string packed(packed_size, '\0');
  HalvoCompress(COMPRESS_TYPE_LZ4_FAST, zeros.data(), size, packed.data(), &packed_size);
  return packed.substr(0, packed_size);
}

/// An archive of one entry, whose record claims `claimed` bytes of contents.
std::string HpkOf(const testkit::TempDir& dir, const std::string& name, const std::string& stored,
                  HalvoCompressType codec, std::uint64_t claimed) {
  testkit::WriteHpkEntry(dir / "crafted.hpk", name, stored, codec, claimed);
  return testkit::ReadFile(dir / "crafted.hpk");
}

/// An index of 2^32 - 1 records, whose header is sound.
std::string HpkIndexBomb(const testkit::TempDir& dir) {
  std::string archive = HpkOf(dir, "a", "1", COMPRESS_TYPE_NONE, 1);
  HalvoHeader header;
  std::memcpy(&header, archive.data(), sizeof header);
  header.entry_count = 0xFFFFFFFF;
  header.header_hash = NameHashXXH(reinterpret_cast<const char*>(&header), offsetof(HalvoHeader, header_hash));
  std::memcpy(archive.data(), &header, sizeof header);
  return archive;
}

std::string ZipOf(const std::string& name, const std::string& data, std::uint64_t claimed) {
  return ZipBytes({{name, data, static_cast<std::uint32_t>(claimed), 8, 0, {}, std::string(claimed, '\0')}});
}

struct Crafted {
  const char* what;
  std::string kind;  ///< Of the loader: the archive is "game." plus the kind.
  std::function<Files(const testkit::TempDir&)> make;
  std::string path;
  std::optional<std::uint64_t> read_size;  ///< Of zeros; nothing when the input is refused.
  std::uint64_t bound;                     ///< Of the memory, above `kConstant`.
  std::optional<io::EntryCeilings> ceilings = kSmallCeilings;
};

const Crafted kCrafted[] = {
    {"a script module of 32 KB that claims 1 GiB, under the default ceilings",
     "hpk",
     [](auto& dir) {
       return Files{
           {"game.hpk", HpkOf(dir, "init\\__init__.py", testkit::ZstdZeroRuns(1 << 30), COMPRESS_TYPE_ZSTD, 1 << 30)}};
     },
     "init\\__init__.py",
     {},
     0,
     std::nullopt},
    {"an index that claims 2^32 records",
     "hpk",
     [](auto& dir) {
       return Files{{"game.hpk", HpkIndexBomb(dir)}};
     },
     "a",
     {},
     0},
    {"zstd: data beyond the ceiling",
     "hpk",
     [](auto& dir) {
       return Files{
           {"game.hpk", HpkOf(dir, "d", testkit::ZstdZeroRuns(64 * kMebibyte), COMPRESS_TYPE_ZSTD, 64 * kMebibyte)}};
     },
     "d",
     {},
     0},
    {"zstd: a frame that runs on past its claim",
     "hpk",
     [](auto& dir) {
       return Files{
           {"game.hpk", HpkOf(dir, "d", testkit::ZstdZeroRuns(64 * kMebibyte), COMPRESS_TYPE_ZSTD, 8 * kMebibyte)}};
     },
     "d",
     {},
     8 * kMebibyte},
    {"zlib: data beyond the ceiling",
     "hpk",
     [](auto& dir) {
       return Files{{"game.hpk", HpkOf(dir, "d", Deflated(32 * kMebibyte, false), COMPRESS_TYPE_ZLIB, 32 * kMebibyte)}};
     },
     "d",
     {},
     32 * kMebibyte / 1000},
    {"zlib: a stream that runs on past its claim",
     "hpk",
     [](auto& dir) {
       return Files{{"game.hpk", HpkOf(dir, "d", Deflated(32 * kMebibyte, false), COMPRESS_TYPE_ZLIB, 8 * kMebibyte)}};
     },
     "d",
     {},
     8 * kMebibyte},
    {"LZ4: data beyond the ceiling",
     "hpk",
     [](auto& dir) {
       return Files{{"game.hpk", HpkOf(dir, "d", Lz4Zeros(32 * kMebibyte), COMPRESS_TYPE_LZ4_FAST, 32 * kMebibyte)}};
     },
     "d",
     {},
     kMebibyte},
    {"LZ4: a block that runs on past its claim",
     "hpk",
     [](auto& dir) {
       return Files{{"game.hpk", HpkOf(dir, "d", Lz4Zeros(32 * kMebibyte), COMPRESS_TYPE_LZ4_FAST, 8 * kMebibyte)}};
     },
     "d",
     {},
     8 * kMebibyte},
    {"zstd: data within the ceiling", "hpk",
     [](auto& dir) {
       return Files{
           {"game.hpk", HpkOf(dir, "d", testkit::ZstdZeroRuns(12 * kMebibyte), COMPRESS_TYPE_ZSTD, 12 * kMebibyte)}};
     },
     "d", 12 * kMebibyte, 24 * kMebibyte},
    {"patch, zstd: a script module beyond its ceiling",
     "ppk",
     [](auto&) {
       return Files{
           {"game.ppk", PpkIndexBytes({"1234"})},
           {"31323334",
            PpkSubFileBytes({{"m.py", testkit::ZstdZeroRuns(64 * kMebibyte), 64 * kMebibyte, DECOMPRESS_TYPE_ZSTD}})}};
     },
     "m.py",
     {},
     0},
    {"patch, zstd: a frame that ends short of its claim",
     "ppk",
     [](auto&) {
       return Files{
           {"game.ppk", PpkIndexBytes({"1234"})},
           {"31323334",
            PpkSubFileBytes({{"d", testkit::ZstdZeroRuns(kMebibyte), kMebibyte + 128 * 1024, DECOMPRESS_TYPE_ZSTD}})}};
     },
     "d",
     {},
     2 * kMebibyte},
    {"patch, zlib: a stream that runs on past its claim",
     "ppk",
     [](auto&) {
       return Files{{"game.ppk", PpkIndexBytes({"1234"})},
                    {"31323334",
                     PpkSubFileBytes({{"d", Deflated(32 * kMebibyte, false), 8 * kMebibyte, DECOMPRESS_TYPE_ZLIB}})}};
     },
     "d",
     {},
     8 * kMebibyte},
    {"patch: a sub-file that claims 2^31 records",
     "ppk",
     [](auto&) {
       std::string sub_file = PpkSubFileBytes({{"d", "1"}});
       sub_file.replace(0, 4, "\xFF\xFF\xFF\x7F");
       return Files{{"game.ppk", PpkIndexBytes({"1234"})}, {"31323334", sub_file}};
     },
     "d",
     {},
     0},
    {"zip, deflate: data beyond the ceiling",
     "zip",
     [](auto&) {
       return Files{{"game.zip", ZipOf("d", Deflated(32 * kMebibyte, true), 32 * kMebibyte)}};
     },
     "d",
     {},
     0},
    {"zip, deflate: 5 bytes that claim 4 GiB",
     "zip",
     [](auto&) {
       return Files{{"game.zip", ZipBytes({{"d", "\x03\x00\x00\x00\x00"s, 0xFFFFFFFF, 8}})}};
     },
     "d",
     {},
     0},
    {"zip, deflate: a stream that runs on past its claim",
     "zip",
     [](auto&) {
       return Files{{"game.zip", ZipBytes({{"d", Deflated(32 * kMebibyte, true), 8 * kMebibyte, 8, 0, {}, ""}})}};
     },
     "d",
     {},
     8 * kMebibyte},
    {"zip, deflate: data within the ceiling", "zip",
     [](auto&) {
       return Files{{"game.zip", ZipOf("d", Deflated(12 * kMebibyte, true), 12 * kMebibyte)}};
     },
     "d", 12 * kMebibyte, 24 * kMebibyte},
};

TEST(CraftedInputs, AreRefusedOrReadWithinTheirBoundsInUnderASecond) {
  const io::EntryCeilings defaults = io::GetEntryCeilings();
  for (const Crafted& row : kCrafted) {
    SCOPED_TRACE(row.what);
    const testkit::TempDir dir;
    for (const auto& [name, bytes] : row.make(dir)) dir.Write(name, bytes);
    io::SetEntryCeilings(row.ceilings.value_or(defaults));

    std::optional<std::string> contents;
    const testkit::Cost cost = testkit::Measure([&] {
      HVFileSystem fs;
      if (fs.Initialize({.loaders = {{"os", row.kind, dir / "game", 0, false}}})) {
        contents = Contents(fs.Open(row.path, /*stream=*/true));  // A compressed entry comes into memory all the same.
      }
    });
    io::SetEntryCeilings(defaults);

    EXPECT_LT(cost.seconds, 1.0);
    EXPECT_LE(cost.peak_bytes, (row.bound + kConstant) * testkit::kResidentPerByte)
        << cost.peak_bytes / kMebibyte << " MiB";
    // Not compared as texts, which would be shown whole.
    EXPECT_EQ(contents.has_value(), row.read_size.has_value());
    if (contents && row.read_size) {
      EXPECT_EQ(contents->size(), *row.read_size);
      EXPECT_EQ(contents->find_first_not_of('\0'), std::string::npos);
    }
  }
}

/// The ceilings hold alike on every road that decompresses: at the limit an entry is read, one byte past it is refused
/// with the same message, naming the ceiling of its kind.
TEST(EntryCeilings, ReadAnEntryAtTheLimitAndRefuseOneBytePastIt) {
  constexpr io::EntryCeilings kCeilings = {.scripts = 4096, .data = 8192};
  const io::EntryCeilings defaults = io::GetEntryCeilings();
  struct Road {
    const char* what;
    std::string kind;
    std::string name;
    std::function<Files(const std::string& name, std::uint64_t size)> make;
    bool refused_stays_as_it_is;  ///< A ccz file that is not decoded is served in its stored form.
  };
  const auto hpk = [](const testkit::TempDir& dir) {
    return [&dir](const std::string& name, std::uint64_t size) {
      testkit::WriteHpk(dir / "game.hpk", {{name, std::string(size, 'h')}}, COMPRESS_TYPE_ZSTD);
      return Files{};
    };
  };
  const auto zip = [](const std::string& name, std::uint64_t size) {
    return Files{{"game.zip", ZipOf(name, Deflated(size, true), size)}};
  };
  const auto ccz = [](const std::string& name, std::uint64_t size) {
    return Files{{"game/" + name, MakeCcz(std::string(size, 'c'), nullptr)}};
  };
  for (const bool script : {false, true}) {
    const std::uint64_t limit = script ? kCeilings.scripts : kCeilings.data;
    const char* const ceiling = script ? "script" : "data";
    const std::string name = script ? "m.py" : "d.bin";
    for (const std::uint64_t size : {limit, limit + 1}) {
      const testkit::TempDir dir;
      const Road roads[] = {{"hpk entry", "hpk", name, hpk(dir), false},
                            {"zip entry", "zip", name, zip, false},
                            {"ccz file", "discrete", name, ccz, true}};
      for (const Road& road : roads) {
        SCOPED_TRACE(std::string(road.what) + ", " + name + ", " + std::to_string(size) + " bytes");
        for (const auto& [file, bytes] : road.make(road.name, size)) dir.Write(file, bytes);
        io::SetEntryCeilings(kCeilings);
        const testkit::LogCapture log;
        HVFileSystem fs;
        ASSERT_TRUE(fs.Initialize({.loaders = {{"os", road.kind, dir / "game", 0, false}}}));
        if (road.kind == "discrete") fs.SetCczDecryptKey({1, 0, 0, 0, 0, 0, 0, 0, 2});
        const auto contents = Contents(fs.Open(road.name, false));
        io::SetEntryCeilings(defaults);

        const std::string refusal = "Entry " + road.name + " of ";
        const std::string reason = " would decompress to " + std::to_string(size) + " bytes, above the " + ceiling +
                                   " ceiling of " + std::to_string(limit);
        const bool is_refused = size > limit;
        EXPECT_EQ(std::ranges::count_if(
                      log.Lines(),
                      [&](const std::string& line) { return line.starts_with(refusal) && line.ends_with(reason); }),
                  is_refused ? 1 : 0);
        if (!is_refused) {
          EXPECT_EQ(contents.value_or("").size(), size);
        } else if (road.refused_stays_as_it_is) {
          EXPECT_EQ(contents.value_or("").substr(0, 4), "CCZ!");
        } else {
          EXPECT_FALSE(contents.has_value());
        }
      }
    }
  }
}

}  // namespace
}  // namespace halvo::filesystem
