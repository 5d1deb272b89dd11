/*
 * Measures how fast documents load, and for JSON with how much memory, beside RapidJSON, simdjson
 * or the same loader fed from memory. The input is made before the clock runs, and a load that
 * fails throws instead of counting as a fast run. The JSON races differ in what lasts between
 * runs: nothing, with the allocator trimmed, or one loader and one parser.
 */
#include <rapidjson/document.h>
#include <simdjson.h>

#include <stdexcept>

#include "benchkit/bench.h"
#include "fresh_memory.h"
#include "hvio3/binary_data.h"
#include "hvio3/json_data_loader.h"
#include "hvio3/memory_stream.h"
#include "mixed_document.h"
#include "testkit/files.h"
#include "testkit/process.h"

namespace halvo::hvio3 {
namespace {

void Require(bool loaded) {
  if (!loaded) throw std::runtime_error("the document did not load");
}

HALVO_BENCHMARK(JsonDataTree) {
  const std::string text = bench::MixedDocument::Make();
  // The loader is a temporary, so each run also pays for freeing the tree.
  const auto load = [&] { Require(JsonDataLoader().LoadFromString(text.data(), text.size())); };
  const auto peer_load = [&] {
    // By default RapidJSON rounds some reals less exactly and does not check UTF-8; these flags
    // add that work.
    constexpr unsigned kAsStrictAsOurs = rapidjson::kParseFullPrecisionFlag | rapidjson::kParseValidateEncodingFlag;
    Require(!rapidjson::Document().Parse<kAsStrictAsOurs>(text.c_str()).HasParseError());
  };

  const auto [ours, peer] = bench::RaceOnFreshMemory(load, peer_load);
  benchkit::Report("JsonDataLoader 12 MB, fresh memory / RapidJSON DOM", ours, peer, benchkit::TimesAsFast(1.5));
  benchkit::Report("JsonDataLoader peak memory / RapidJSON DOM", benchkit::PeakMemory(load),
                   benchkit::PeakMemory(peer_load), benchkit::AtMost(2), benchkit::Unit::kBytes);

  // The peer reads only padded text, which it is given ready-made; it checks UTF-8 and keeps integers exact as we do.
  const simdjson::padded_string padded(text);
  const auto peer_fresh_load = [&] {
    // A new parser for each run has to allocate its buffers again.
    simdjson::dom::parser parser;
    Require(parser.parse(padded).error() == simdjson::SUCCESS);
  };
  const auto [ours_fresh, peer_fresh] = bench::RaceOnFreshMemory(load, peer_fresh_load);
  benchkit::Report("JsonDataLoader, fresh memory / simdjson DOM, new parser", ours_fresh, peer_fresh,
                   benchkit::TimesAsFast(1));

  // Both outlive the runs, so later loads can reuse memory that earlier ones obtained.
  JsonDataLoader loader;
  simdjson::dom::parser parser;
  const auto [ours_again, peer_again] =
      benchkit::Race([&] { Require(loader.LoadFromString(text.data(), text.size())); },
                     [&] { Require(parser.parse(padded).error() == simdjson::SUCCESS); });
  benchkit::Report("JsonDataLoader, one loader / simdjson DOM, one parser", ours_again, peer_again,
                   benchkit::TimesAsFast(0.65));
}

HALVO_BENCHMARK(BinaryDataTree) {
  const testkit::TempDir directory;
  const std::string path = directory / "document.bin";
  // Python writes the binary form once, before the race, so its time is not measured.
  testkit::OutputOf(testkit::Python({HALVO_BENCH_DIR "/../tests/tagged_formats.py", "binary",
                                     directory.Write("document.json", bench::MixedDocument::Make()), path}));
  std::string data = testkit::ReadFile(path);

  const auto load_from_memory = [&] {
    // A new stream for each run starts at the first byte. The size must fit an int.
    MemoryStream stream(data.data(), static_cast<int>(data.size()));
    Require(BinaryData().Load(stream));
  };
  const auto [file, memory] =
      benchkit::Race([&] { Require(BinaryData().LoadFromFile(path.c_str())); }, load_from_memory);
  benchkit::Report("BinaryData from a file / from memory", file, memory, benchkit::AtMost(1.5));
}

}  // namespace
}  // namespace halvo::hvio3
