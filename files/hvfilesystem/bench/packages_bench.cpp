// The virtual file system against PhysicsFS, which always gets the files as a deflated zip, and against the least work
// that reads the same files.
#include <malloc.h>
#include <physfs.h>
#include <zstd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "benchkit/bench.h"
#include "hpk/writer.h"
#include "hpk_zstd/zstd_codec.h"
#include "hvfilesystem/file_system.h"
#include "hvio/zip.h"
#include "testkit/files.h"
#include "testkit/process.h"

namespace halvo::filesystem {
namespace {

constexpr int kFileCount = 20'000;
constexpr std::size_t kThreads = 4;

// Throws, so that a read or mount that fails does not pass for a fast one.
void Require(bool condition) {
  if (!condition) throw std::runtime_error("the benchmark's work failed");
}

// The root carries no extension: with "hpk" it stands for root.hpk, with "zip" for root.zip.
std::unique_ptr<HVFileSystem> Mount(const std::string& kind, const std::string& root) {
  auto fs = std::make_unique<HVFileSystem>();
  Require(fs->Initialize({.loaders = {{"os", kind, root, 0, false}}}));
  return fs;
}

/// The same files as "game.zip" and as "game.hpk".
struct Game {
  // The order matters: the script writes the zip, the zip gives the names, and the hpk is packed
  // from the zip's contents. Both archives therefore hold the same files.
  Game() {
    testkit::OutputOf(testkit::Python({HALVO_BENCH_DIR "/write_zip.py", zip, std::to_string(kFileCount)}));
    std::unique_ptr<io::Opener>(io::LoadZip(zip))->ListRelativeFilesUnderDirectory("", true, peer_names);
    names = peer_names;
    // The file system is asked with backslashes and PhysicsFS with slashes, so "a/b.py" is also
    // kept as "a\b.py". Both lists stay in the same order.
    for (std::string& name : names) std::ranges::replace(name, '/', '\\');

    SetZSTDCompressLevel(6);  // zlib's level in the zip. At 19 the packing would take minutes.
    // Comes before the first AddFile for a second reason: mounting registers zstd, which the
    // writer needs.
    const auto source = Mount("zip", root);
    HpkWriter writer;
    // The last argument is the size of an index with one record for each file.
    Require(writer.Open(io::GetOpener(io::OpenerType_Sys), root + ".hpk", nullptr, kFileCount * sizeof(HalvoIndex)));
    for (const std::string& name : names) {
      const auto file = source->Open(name, false);
      Require(writer.AddFile(name, {file->Buffer(), file->Size()}, COMPRESS_TYPE_ZSTD));
    }
    // The count is checked because later figures are divided by it or name it.
    Require(writer.Flush() && names.size() == kFileCount && PHYSFS_init(nullptr));
  }

  // The members are initialised in this order, and each path is built from the one before.
  testkit::TempDir dir;
  std::string root = dir / "game";
  std::string zip = root + ".zip";
  std::vector<std::string> names, peer_names;
};

// Built at the first call and shared by the benchmarks from then on, since packing the files is
// slow.
const Game& TheGame() {
  static const Game game;
  return game;
}

struct PeerMount {
  PeerMount() { Require(PHYSFS_mount(TheGame().zip.c_str(), nullptr, 1)); }
  ~PeerMount() { PHYSFS_unmount(TheGame().zip.c_str()); }
};

/// Reads one of `shares` equal shares of the files.
void Read(HVFileSystem& fs, std::size_t share = 0, std::size_t shares = 1) {
  // Shares are interleaved: of four, share 1 reads files 1, 5, 9 and so on, 5,000 in all.
  // Neighbouring files thus go to different threads.
  const auto& names = TheGame().names;
  for (std::size_t i = share; i < names.size(); i += shares) Require(fs.Open(names[i], false) != nullptr);
}

void PeerRead() {
  for (const std::string& name : TheGame().peer_names) {
    PHYSFS_File* file = PHYSFS_openRead(name.c_str());
    Require(file != nullptr);
    const PHYSFS_sint64 size = PHYSFS_fileLength(file);
    // The buffer is left uninitialised, so PhysicsFS is not charged for clearing it, and it lives
    // until the end of the statement, past the read.
    Require(PHYSFS_readBytes(file, std::make_unique_for_overwrite<char[]>(size).get(), size) == size);
    PHYSFS_close(file);
  }
}

/// The least work that gives the same files, as the format asks for it: each entry decompressed straight from one copy
/// of the archive in memory, by one decoder, into one buffer, and its contents checked against the record's hash.
class Limit {
 public:
  enum class Check { kHash, kNone };

  // Reads the archive and sizes the buffer for the largest entry up front, so that Read neither
  // touches the disk nor allocates a buffer.
  explicit Limit(const std::string& path, Check check = Check::kHash)
      : archive_(testkit::ReadFile(path)), check_(check) {
    HalvoHeader header;
    // Copied out because bytes in a string need not be aligned for the structure.
    std::memcpy(&header, archive_.data(), sizeof header);
    records_.resize(header.entry_count);
    std::memcpy(records_.data(), archive_.data() + header.index_offset, records_.size() * sizeof(HalvoIndex));
    for (const HalvoIndex& record : records_)
      buffer_.resize(std::max<std::size_t>(buffer_.size(), record.uncompress_size));
    Require(decoder_ != nullptr);
  }
  ~Limit() { ZSTD_freeDCtx(decoder_); }
  // The decoder is a raw pointer freed in the destructor; a copy would free it twice.
  Limit(const Limit&) = delete;
  Limit& operator=(const Limit&) = delete;

  void Read() {
    for (const HalvoIndex& record : records_) {
      const char* stored = archive_.data() + record.Offset();
      if (record.decompress_type == DECOMPRESS_TYPE_NONE) {
        std::memcpy(buffer_.data(), stored, record.compress_size);
        continue;
      }
      const std::size_t size =
          ZSTD_decompressDCtx(decoder_, buffer_.data(), record.uncompress_size, stored, record.compress_size);
      // One comparison covers a wrong length and an error, as an error code is far larger than any
      // record's size.
      Require(size == record.uncompress_size);
      if (check_ == Check::kHash) {
        Require(static_cast<std::uint32_t>(NameHashMurmur3(buffer_.data(), record.uncompress_size)) ==
                record.uncompress_hash);
      }
    }
    // Without the hash nothing reads the buffer, and the compiler must not take the work for
    // useless.
    benchmark::DoNotOptimize(buffer_.data());
  }

 private:
  std::string archive_;
  Check check_;
  std::vector<HalvoIndex> records_;
  std::vector<char> buffer_;
  ZSTD_DCtx* decoder_ = ZSTD_createDCtx();
};

double HeapInUse() {
  // Blocks that malloc maps separately, as it does with large ones, are missing from uordblks and
  // counted in hblkhd, so both are needed.
  const auto heap = mallinfo2();
  return static_cast<double>(heap.uordblks + heap.hblkhd);
}

}  // namespace

HALVO_BENCHMARK(Reading) {
  // Also builds the game, before the first race is timed.
  const PeerMount peer_mount;
  for (const auto& [kind, goal] : {std::pair<std::string, double>{"hpk", 2.5}, {"zip", 1.3}}) {
    const auto fs = Mount(kind, TheGame().root);
    const auto [ours, peer] = benchkit::Race([&] { Read(*fs); }, PeerRead);
    benchkit::Report("read 20,000 files from " + kind + " / PhysicsFS", ours, peer, benchkit::TimesAsFast(goal));
  }
}

HALVO_BENCHMARK(ReadingAgainstTheLimit) {
  const auto fs = Mount("hpk", TheGame().root);
  Limit limit(TheGame().root + ".hpk");
  const auto [ours, least] = benchkit::Race([&] { Read(*fs); }, [&] { limit.Read(); });
  // The file system may take at most 8 percent longer than the bare work.
  benchkit::Report("read 20,000 files from hpk / zstd and hash from memory", ours, least, benchkit::AtMost(1.08));
  // Comparing this ratio with the one above shows what part of the time the hash accounts for.
  Limit without_hash(TheGame().root + ".hpk", Limit::Check::kNone);
  const auto [ours_again, less] = benchkit::Race([&] { Read(*fs); }, [&] { without_hash.Read(); });
  benchkit::Report("read 20,000 files from hpk / zstd alone, from memory", ours_again, less,
                   benchkit::Information(benchkit::Goal::Kind::kAtMost));
}

/// Entries of `kLargeSize` bytes of program text, compressed with zstd, read whole.
HALVO_BENCHMARK(ReadingLargeEntries) {
  constexpr int kLargeCount = 4;
  constexpr std::size_t kLargeSize = 32 << 20;
  const testkit::TempDir dir;
  const std::string root = dir / "films";
  std::vector<std::string> names;
  {
    // The sources of the standard library, as the small files are, over and over.
    const std::string sources = testkit::OutputOf(
        testkit::Python({"-c",
                         "import pathlib, sys, zipfile; sys.stdout.buffer.write(b''.join(path.read_bytes() for path in "
                         "sorted(pathlib.Path(zipfile.__file__).parent.glob('*.py'))))"}));
    std::string text;
    while (text.size() < kLargeSize) text += sources;
    text.resize(kLargeSize);
    RegisterZSTD();  // Which the file system does at its first mount.
    SetZSTDCompressLevel(6);
    HpkWriter writer;
    Require(writer.Open(io::GetOpener(io::OpenerType_Sys), root + ".hpk", nullptr, kLargeCount * sizeof(HalvoIndex)));
    for (int i = 0; i < kLargeCount; ++i) {
      names.push_back("film" + std::to_string(i));
      // The changes add up: film0 starts with "a", film1 with "ab" and film3 with "abcd", so the
      // entries are not one text stored four times.
      text[i] = static_cast<char>('a' + i);
      Require(writer.AddFile(names.back(), text, COMPRESS_TYPE_ZSTD));
    }
    Require(writer.Flush());
  }
  const auto fs = Mount("hpk", root);
  Limit limit(root + ".hpk");
  const auto read = [&] {
    for (const std::string& name : names) Require(fs->Open(name, false) != nullptr);
  };
  const auto [ours, least] = benchkit::Race(read, [&] { limit.Read(); });
  benchkit::Report("read 4 entries of 32 MiB, whole / zstd and hash, memory", ours, least, benchkit::AtMost(1.25));
}

HALVO_BENCHMARK(Threads) {
  const auto fs = Mount("hpk", TheGame().root);
  const auto in_parallel = [&] {
    // The threads join when the vector is destroyed, so the timed call ends with the slowest of
    // them.
    std::vector<std::jthread> threads;
    // The index is captured by value, as the loop changes it while the threads start.
    for (std::size_t i = 0; i < kThreads; ++i) threads.emplace_back([&fs, i] { Read(*fs, i, kThreads); });
  };
  const auto [four, one] = benchkit::Race(in_parallel, [&] { Read(*fs); });
  // On four threads this asks for 90 percent of perfect scaling.
  benchkit::Report("read the hpk on four threads / on one", four, one, benchkit::TimesAsFast(3.6));
}

HALVO_BENCHMARK(Mounting) {
  // Both sides are torn down again inside the timed call, so the times include unmounting.
  const auto [ours, peer] = benchkit::Race([] { Mount("hpk", TheGame().root); }, [] { const PeerMount mount; });
  benchkit::Report("mount the hpk / PhysicsFS", ours, peer, benchkit::TimesAsFast(50));
}

HALVO_BENCHMARK(Missing) {
  const auto fs = Mount("hpk", TheGame().root);
  const PeerMount peer_mount;
  std::vector<std::string> absent = TheGame().names, peer_absent = TheGame().peer_names;
  // A name such as "main.py" becomes "main.pyc", which differs from a real one at its very end.
  for (std::string& name : absent) name += 'c';
  for (std::string& name : peer_absent) name += 'c';

  // none_of stops at the first name found, and Require then throws, so a finished run has asked
  // for them all.
  const auto ask = [&] { Require(std::ranges::none_of(absent, [&](auto& name) { return fs->HasFile(name); })); };
  const auto ask_peer = [&] {
    Require(std::ranges::none_of(peer_absent, [](auto& name) { return PHYSFS_exists(name.c_str()); }));
  };
  const auto [ours, peer] = benchkit::Race(ask, ask_peer);
  benchkit::Report("HasFile of 20,000 absent names / PhysicsFS", ours, peer, benchkit::TimesAsFast(5));
}

HALVO_BENCHMARK(IndexMemory) {
  // Fetched before the first measurement, so that building the game is not counted as heap of the
  // mount.
  const std::string& root = TheGame().root;
  const double before = HeapInUse();
  const auto fs = Mount("hpk", root);
  // The budget is 64 bytes an entry: growth of 1,280,000 bytes over 20,000 entries would just meet
  // it.
  benchkit::Report("heap for each entry of a mounted hpk / budget", (HeapInUse() - before) / kFileCount, 64,
                   benchkit::AtMost(1), benchkit::Unit::kBytes);
}

HALVO_BENCHMARK(StreamingMemory) {
  constexpr std::uint32_t kSize = 1 << 30;
  const testkit::TempDir dir;
  // For a block this large calloc normally gets pages that are already zero, so the gigabyte need
  // not be written first.
  const std::unique_ptr<char, void (*)(void*)> zeros(static_cast<char*>(std::calloc(kSize, 1)), std::free);
  // AddRawFile gets no name, so the id must be the hash under which Open will look for "film". The
  // sizes are equal because the data is stored uncompressed.
  const HalvoIndex record = {
      .id = static_cast<std::uint32_t>(NameHashMurmur3("film")), .compress_size = kSize, .uncompress_size = kSize};
  HpkWriter writer;
  Require(writer.Open(io::GetOpener(io::OpenerType_Sys), dir / "films.hpk", nullptr, sizeof record) &&
          writer.AddRawFile(record, zeros.get()) && writer.Flush());
  const auto fs = Mount("hpk", dir / "films");

  // The gigabyte of zeros is still allocated, but it counts in both figures and cancels out.
  const double before = HeapInUse();
  double peak = before;
  const auto file = fs->Open("film", true);
  // On the stack, so it adds nothing to the heap being measured. Full reads of 64 KiB give 16,384
  // samples, each taken between two reads.
  char piece[64 * 1024];
  while (file->Read(piece, sizeof piece) > 0) peak = std::max(peak, HeapInUse());
  // The loop also ends if a read fails; the position shows that it reached the end.
  Require(file->Tell() == kSize);
  benchkit::Report("heap streaming a 1 GiB uncompressed entry / budget", peak - before, 1 << 20, benchkit::AtMost(1),
                   benchkit::Unit::kBytes);
}

}  // namespace halvo::filesystem
