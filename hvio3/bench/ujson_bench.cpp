#include <nlohmann/json.hpp>

#include "benchkit/bench.h"
#include "hvio3/ujson.h"
#include "mixed_document.h"

namespace halvo::ujson {
namespace {

HALVO_BENCHMARK(JsonValues) {
  const std::string text = hvio3::bench::MixedDocument::Make();
  const auto [parsing, peer_parsing] =
      benchkit::Race([&] { benchmark::DoNotOptimize(parse(text.data(), text.size())); },
                     [&] { benchmark::DoNotOptimize(nlohmann::json::parse(text)); });
  benchkit::Report("ujson parse 12 MB / nlohmann parse", parsing, peer_parsing, benchkit::TimesAsFast(1.5));

  const value tree = parse(text.data(), text.size()).root;
  const nlohmann::json peer_tree = nlohmann::json::parse(text);
  const auto [writing, peer_writing] = benchkit::Race([&] { benchmark::DoNotOptimize(to_string(tree, {.indent = 0})); },
                                                      [&] { benchmark::DoNotOptimize(peer_tree.dump()); });
  benchkit::Report("ujson to_string 12 MB / nlohmann dump", writing, peer_writing, benchkit::TimesAsFast(1));
}

}  // namespace
}  // namespace halvo::ujson
