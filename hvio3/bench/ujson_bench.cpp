#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <nlohmann/json.hpp>

#include "benchkit/bench.h"
#include "hvio3/ujson.h"
#include "mixed_document.h"

namespace halvo::ujson {
namespace {

HALVO_BENCHMARK(JsonValues) {
  const std::string text = hvio3::bench::MixedDocument::Make();
  const auto ours_parse = [&] { benchmark::DoNotOptimize(parse(text.data(), text.size())); };

  const auto [parsing, nlohmann_parsing] =
      benchkit::Race(ours_parse, [&] { benchmark::DoNotOptimize(nlohmann::json::parse(text)); });
  benchkit::Report("ujson parse 12 MB / nlohmann parse", parsing, nlohmann_parsing, benchkit::TimesAsFast(1.5));
  // A tree of its own for each text, as ours is. Its default flags round some reals to a neighbour of the nearest
  // double and check no UTF-8, so that its work is less than ours; the row with its strict flags shows by how much.
  const auto [parsing_again, rapidjson_parsing] = benchkit::Race(ours_parse, [&] {
    rapidjson::Document document;
    benchmark::DoNotOptimize(document.Parse(text.c_str()).HasParseError());
  });
  benchkit::Report("ujson parse 12 MB / RapidJSON DOM, default flags", parsing_again, rapidjson_parsing,
                   benchkit::TimesAsFast(1));
  const auto [parsing_once_more, strict_parsing] = benchkit::Race(ours_parse, [&] {
    constexpr unsigned kAsStrictAsOurs = rapidjson::kParseFullPrecisionFlag | rapidjson::kParseValidateEncodingFlag;
    rapidjson::Document document;
    benchmark::DoNotOptimize(document.Parse<kAsStrictAsOurs>(text.c_str()).HasParseError());
  });
  benchkit::Report("ujson parse 12 MB / RapidJSON DOM, as strict as ours", parsing_once_more, strict_parsing,
                   benchkit::Information());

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
                   benchkit::TimesAsFast(1));
}

}  // namespace
}  // namespace halvo::ujson
