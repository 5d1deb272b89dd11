// The cost of a mounted hpk as its entries grow from 10,000 to 1,000,000, the scale of a large game. The archives are
// built once and kept beside the build, since packing a million entries takes a while.
#include <malloc.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>

#include "benchkit/bench.h"
#include "hpk/reader.h"
#include "hpk/writer.h"
#include "hvfilesystem/file_system.h"
#include "namehash/namehash.h"
#include "testkit/files.h"

namespace halvo::filesystem {
namespace {

constexpr std::uint32_t kSmall = 10'000, kMiddle = 100'000, kLarge = 1'000'000;
constexpr std::size_t kAskedNames = 10'000;

// Throwing ends the benchmark at the first failed step, so a look-up or an open that fails can't
// pass for a fast one.
void Require(bool condition) {
  if (!condition) throw std::runtime_error("the benchmark's work failed");
}

// Adds the bytes of the blocks that malloc maps on their own to those in its arenas. Large
// allocations come as such mappings, so the arena figure alone would miss a big index.
double HeapInUse() {
  const auto heap = mallinfo2();
  return static_cast<double>(heap.uordblks + heap.hblkhd);
}

// The number itself is in the name, so no two names are equal, while the remainder spreads them
// over 997 folders: 1000 gives "levels\zone_3\entity_1000.xml".
std::string NameOf(std::uint32_t i) {
  return "levels\\zone_" + std::to_string(i % 997) + "\\entity_" + std::to_string(i) + ".xml";
}

/// Gives the path of an archive of `count` small plain entries, less its extension. Names whose hash is taken already
/// are passed over, so the archive holds exactly `count`.
std::string ArchiveOf(std::uint32_t count) {
  const auto folder = std::filesystem::path(testkit::BuiltFile("")).parent_path().parent_path() / "bench_archives";
  const std::string root = folder / ("entries_" + std::to_string(count));
  HpkReader existing;
  // Only the count is compared. After a change to `NameOf` or to the contents, the kept archives
  // have to be deleted to be built again.
  if (existing.Open(io::GetOpener(io::OpenerType_Sys), root + ".hpk") && existing.Header().entry_count == count) {
    return root;
  }
  std::filesystem::create_directories(folder);
  // The archive gets its final name only after a successful flush, so a build that is cut short
  // leaves nothing that the check above could take for a finished one.
  const std::string partial = root + ".partial";
  HpkWriter writer;
  Require(writer.Open(io::GetOpener(io::OpenerType_Sys), partial, nullptr, count * sizeof(HalvoIndex)));
  std::uint32_t added = 0;
  for (std::uint32_t i = 0; added < count; ++i) {
    const std::string name = NameOf(i);
    added += writer.AddFile(name, "<Entity Name=\"" + name + "\"/>\n") ? 1 : 0;
  }
  Require(writer.Flush());
  std::filesystem::rename(partial, root + ".hpk");
  return root;
}

struct Archive {
  explicit Archive(std::uint32_t count) : root(ArchiveOf(count)) {
    HpkReader reader;
    Require(reader.Open(io::GetOpener(io::OpenerType_Sys), root + ".hpk"));
    const std::vector<std::string> names = reader.FileNames();
    // The fixed seed asks for the same names in every run. Names are drawn with repeats: 10,000
    // draws from 10,000 entries touch about 6,300 different ones, from 1,000,000 nearly 10,000.
    std::mt19937 random(24);
    for (std::size_t i = 0; i < kAskedNames; ++i) asked.push_back(names[random() % names.size()]);
  }

  std::unique_ptr<HVFileSystem> Mount() const {
    auto fs = std::make_unique<HVFileSystem>();
    // Not dynamic, so a loader that can't open the archive is dropped and `Initialize` fails,
    // where a dynamic one would be kept without its entries.
    Require(fs->Initialize({.loaders = {{"os", "hpk", root, 0, false}}}));
    return fs;
  }

  std::string root;
  std::vector<std::string> asked;  ///< Names that the archive holds, in no order.
};

// The first call makes all three archives, whichever is asked for. Any count but the first two
// gives the large one.
const Archive& ArchiveOfSize(std::uint32_t count) {
  static const Archive small(kSmall), middle(kMiddle), large(kLarge);
  return count == kSmall ? small : count == kMiddle ? middle : large;
}

std::string Entries(std::uint32_t count) { return count == kMiddle ? "100,000" : "1,000,000"; }

/// The least work of opening the asked entries, whose records are known: each read from the archive with one system
/// call, into one buffer, and its contents checked against the record's hash.
class OpeningLimit {
 public:
  explicit OpeningLimit(const Archive& archive)
      : input_(io::GetOpener(io::OpenerType_Sys)->OpenInput(archive.root + ".hpk")) {
    HpkReader reader;
    Require(input_ != nullptr && reader.Open(io::GetOpener(io::OpenerType_Sys), archive.root + ".hpk"));
    for (const std::string& name : archive.asked) {
      const HalvoIndex* record = reader.GetIndex(name.c_str());
      // `Open` reads the compressed size and hashes the uncompressed one, which are the same bytes
      // only for a plain entry.
      Require(record != nullptr && record->decompress_type == DECOMPRESS_TYPE_NONE);
      // Copied, because the reader ends with this constructor.
      records_.push_back(*record);
      // Grown here to the largest entry, so that `Open` allocates nothing.
      buffer_.resize(std::max<std::size_t>(buffer_.size(), record->uncompress_size));
    }
  }

  void Open() {
    for (const HalvoIndex& record : records_) {
      Require(input_->ReadExactlyAt(record.Offset(), buffer_.data(), record.compress_size));
      Require(static_cast<std::uint32_t>(NameHashMurmur3(buffer_.data(), record.uncompress_size)) ==
              record.uncompress_hash);
    }
    benchmark::DoNotOptimize(buffer_.data());
  }

 private:
  std::unique_ptr<io::Input> input_;
  std::vector<HalvoIndex> records_;
  std::vector<char> buffer_;
};

}  // namespace

HALVO_BENCHMARK(MountingAtScale) {
  const auto time_for_each_entry = [](std::uint32_t count) {
    // The mounted file system is a temporary, so its destruction is timed too. Dividing by the
    // count makes linear growth a ratio of 1: if 10,000 entries take 1 ms, 1,000,000 may take 125
    // ms.
    return benchkit::Time([count] { ArchiveOfSize(count).Mount(); }) / count;
  };
  const benchkit::Figure small = time_for_each_entry(kSmall);
  for (const std::uint32_t count : {kMiddle, kLarge}) {
    benchkit::Report("mount time for each entry at " + Entries(count) + " entries / at 10,000",
                     time_for_each_entry(count), small, benchkit::AtMost(1.25));
  }
}

HALVO_BENCHMARK(IndexMemoryAtScale) {
  const Archive& archive = ArchiveOfSize(kLarge);
  // Read after the archive is made, so that its asked names don't count, and again while `fs`
  // still lives. The budget of 32 bytes an entry comes to 32 MB.
  const double before = HeapInUse();
  const auto fs = archive.Mount();
  benchkit::Report("heap for each entry at 1,000,000 entries / budget", (HeapInUse() - before) / kLarge, 32,
                   benchkit::AtMost(1), benchkit::Unit::kBytes);
}

HALVO_BENCHMARK(LookingUpAtScale) {
  const Archive &small = ArchiveOfSize(kSmall), &large = ArchiveOfSize(kLarge);
  const auto small_fs = small.Mount(), large_fs = large.Mount();
  const auto has_all = [](HVFileSystem& fs, const Archive& archive) {
    // Captures references to the caller's file system and archive, which must outlive the race.
    // Both sides ask for 10,000 names, so the times compare without scaling.
    return [&] {
      for (const std::string& name : archive.asked) Require(fs.HasFile(name));
    };
  };
  const auto open_all = [](HVFileSystem& fs, const Archive& archive) {
    return [&] {
      for (const std::string& name : archive.asked) Require(fs.Open(name, false) != nullptr);
    };
  };
  const auto [has_large, has_small] = benchkit::Race(has_all(*large_fs, large), has_all(*small_fs, small));
  benchkit::Report("HasFile at 1,000,000 entries / at 10,000", has_large, has_small, benchkit::AtMost(1.5));
  const auto [open_large, open_small] = benchkit::Race(open_all(*large_fs, large), open_all(*small_fs, small));
  benchkit::Report("Open at 1,000,000 entries / at 10,000", open_large, open_small, benchkit::AtMost(1.5));
}

HALVO_BENCHMARK(OpeningAgainstTheLimit) {
  const Archive& middle = ArchiveOfSize(kMiddle);
  const auto fs = middle.Mount();
  OpeningLimit limit(middle);
  const auto [ours, least] = benchkit::Race(
      [&] {
        // Without streaming, an entry is read whole and checked against its hash before it is
        // given, which is the work that the limit does too.
        for (const std::string& name : middle.asked) Require(fs->Open(name, false) != nullptr);
      },
      [&] { limit.Open(); });
  benchkit::Report("Open 10,000 small entries of 100,000 / pread and hash", ours, least, benchkit::AtMost(1.4));
}

}  // namespace halvo::filesystem
