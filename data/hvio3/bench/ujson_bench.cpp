#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "benchkit/bench.h"
#include "hvio3/ujson.h"
#include "mixed_document.h"

namespace halvo::ujson {
namespace {

/// The fastest and the median of the runs.
benchkit::Figure FiguresOf(std::vector<double> runs) {
  std::sort(runs.begin(), runs.end());
  const std::size_t middle = runs.size() / 2;
  const double median = runs.size() % 2 == 1 ? runs[middle] : (runs[middle - 1] + runs[middle]) / 2;
  return {runs.front(), median, static_cast<int>(runs.size())};
}

/// Times what each side's `make` takes, in turns as `benchkit::Race` does, and ends what it made after the clock
/// stops: the time of a parse without the time of freeing its tree.
template <class Ours, class Peer>
std::pair<benchkit::Figure, benchkit::Figure> RaceLeavingTheEnd(const Ours& ours, const Peer& peer) {
  constexpr std::size_t kLeastRuns = 5;
  constexpr double kLeastSeconds = 0.5;
  std::vector<double> our_runs, peer_runs;
  double total = 0;
  const auto time = [&](const auto& make, std::vector<double>& runs) {
    const auto start = std::chrono::steady_clock::now();
    auto made = make();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(made);
    runs.push_back(seconds);
    return seconds;
  };
  while (our_runs.size() < kLeastRuns || total < kLeastSeconds) {
    total += time(ours, our_runs);
    time(peer, peer_runs);
  }
  return {FiguresOf(std::move(our_runs)), FiguresOf(std::move(peer_runs))};
}

HALVO_BENCHMARK(JsonValues) {
  const std::string text = hvio3::bench::MixedDocument::Make();
  const auto ours_parse = [&] { benchmark::DoNotOptimize(parse(text.data(), text.size())); };

  const auto [parsing, nlohmann_parsing] =
      benchkit::Race(ours_parse, [&] { benchmark::DoNotOptimize(nlohmann::json::parse(text)); });
  benchkit::Report("ujson parse 12 MB / nlohmann parse", parsing, nlohmann_parsing, benchkit::TimesAsFast(1.5));
  // A tree of its own for each text, as ours is. Its default flags round some reals to a neighbour of the nearest
  // double and check no UTF-8, so that its work is less than ours; the row with its strict flags shows by how much.
  const auto ours_tree = [&] { return parse(text.data(), text.size()); };
  const auto rapidjson_tree_of = [&]<unsigned kFlags>() {
    return [&] {
      auto document = std::make_unique<rapidjson::Document>();
      document->Parse<kFlags>(text.c_str());
      return document;
    };
  };
  const auto rapidjson_default = rapidjson_tree_of.operator()<rapidjson::kParseDefaultFlags>();
  constexpr unsigned kAsStrictAsOurs = rapidjson::kParseFullPrecisionFlag | rapidjson::kParseValidateEncodingFlag;
  const auto rapidjson_strict = rapidjson_tree_of.operator()<kAsStrictAsOurs>();

  const auto [parsing_again, rapidjson_parsing] = RaceLeavingTheEnd(ours_tree, rapidjson_default);
  benchkit::Report("ujson parse 12 MB / RapidJSON DOM, default flags", parsing_again, rapidjson_parsing,
                   benchkit::TimesAsFast(0.8));
  const auto [parsing_once_more, strict_parsing] = RaceLeavingTheEnd(ours_tree, rapidjson_strict);
  benchkit::Report("ujson parse 12 MB / RapidJSON DOM, as strict as ours", parsing_once_more, strict_parsing,
                   benchkit::Information());
  // Both trees end within the run: ours walks its lists to give back their blocks, the peer lets go of its pool.
  const auto [parsing_and_freeing, rapidjson_parsing_and_freeing] =
      benchkit::Race(ours_parse, [&] { benchmark::DoNotOptimize(rapidjson_default()); });
  benchkit::Report("ujson parse and free 12 MB / RapidJSON DOM, defaults", parsing_and_freeing,
                   rapidjson_parsing_and_freeing, benchkit::TimesAsFast(0.75));

  const value tree = parse(text.data(), text.size()).root;
  const auto ours_write = [&] { benchmark::DoNotOptimize(to_string(tree, {.indent = 0})); };
  const nlohmann::json nlohmann_tree = nlohmann::json::parse(text);
  const auto [writing, nlohmann_writing] =
      benchkit::Race(ours_write, [&] { benchmark::DoNotOptimize(nlohmann_tree.dump()); });
  benchkit::Report("ujson to_string 12 MB / nlohmann dump", writing, nlohmann_writing, benchkit::TimesAsFast(1));

  rapidjson::Document rapidjson_tree;
  rapidjson_tree.Parse(text.c_str());
  const auto [writing_again, rapidjson_writing] = benchkit::Race(ours_write, [&] {
    // A buffer of its own for each text, as our string is.
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    rapidjson_tree.Accept(writer);
    benchmark::DoNotOptimize(buffer.GetString());
  });
  benchkit::Report("ujson to_string 12 MB / RapidJSON Writer", writing_again, rapidjson_writing,
                   benchkit::TimesAsFast(1.05));
}

}  // namespace
}  // namespace halvo::ujson
