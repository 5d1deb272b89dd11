/*
 * Builds a large JSON text by appending pieces to one string. Make adds entities until the wanted
 * size is reached, and their values come from one generator with a fixed seed, so a draw added or
 * removed changes the text after it. Nothing is escaped on the way, so the pieces must already be
 * valid JSON.
 */
#pragma once

#include <charconv>
#include <cstddef>
#include <random>
#include <string>
#include <string_view>

namespace halvo::hvio3::bench {

/// Writes the JSON document that the benchmarks share: a list of scene entities with names, flags, small and large
/// integers, short and full-precision reals, escaped and non-ASCII text, and some indentation. One build makes the
/// same text on every run.
class MixedDocument {
 public:
  static std::string Make(std::size_t size = 12'000'000) {
    MixedDocument document;
    document.text_ = "{\"version\": 3, \"entities\": [";
    // The size is a lower bound: the last entity and the closing brackets go past it.
    for (int id = 0; document.text_.size() < size; ++id) document.AddEntity(id);
    return std::move(document.text_) + "\n]}\n";
  }

 private:
  static constexpr std::string_view kWords[] = {
      "stone", "lantern", "bridge", "north", "gate", "river",      "shadow",      "merchant",
      "tower", "ember",   "the",    "of",    "café", "山间的小路", "\\\"old\\\"", "line\\nbreak",
      "over",  "under",   "forest", "quiet", "iron", "\\u00e9lan", "harbour",     "watch"};
  // The first 12 words hold no escapes or non-ASCII text; names and texture paths draw only from
  // them.
  static constexpr std::size_t kPlainWordCount = 12;

  void AddEntity(int id) {
    Add(id == 0 ? "" : ",", "\n  {\n    \"id\": ", id, ",\n    \"guid\": ", random_() >> 1);
    Add(",\n    \"name\": \"", kWords[Below(kPlainWordCount)], "_", Below(1000), "\"");
    Add(",\n    \"visible\": ", Below(4) != 0 ? "true" : "false", ", \"parent\": null");
    // The three calls may be evaluated in any order, so another compiler can place the same
    // numbers differently.
    Add(",\n    \"position\": [", Real(), ", ", Real(), ", ", Real(), "]");
    Add(",\n    \"material\": {\"texture\": \"textures/", kWords[Below(kPlainWordCount)], "/", Below(100000),
        ".dds\", \"roughness\": ", Below(100) / 100.0, ", \"layer\": ", Below(32), "}");
    // The first index stands outside the loop, so the list has 1 to 16 entries and no stray comma.
    Add(",\n    \"indices\": [", Below(65536));
    for (auto count = Below(16); count > 0; --count) Add(",", Below(65536));
    Add("],\n    \"description\": \"");
    for (auto count = 3 + Below(20); count > 0; --count) Add(kWords[Below(std::size(kWords))], " ");
    Add("\"\n  }");
  }

  std::uint64_t Below(std::uint64_t limit) { return random_() % limit; }
  // 53 random bits times 2^-42 lie in [0, 2048), so the result lies in [-1024, 1024).
  double Real() { return static_cast<double>(random_() >> 11) * 0x1p-42 - 1024; }

  void Add(const auto&... pieces) { (AddPiece(pieces), ...); }

  void AddPiece(std::string_view piece) { text_ += piece; }

  template <class Number>
  requires std::is_arithmetic_v<Number>
  void AddPiece(Number number) {
    // For a double, to_chars writes the shortest text that reads back as the same value, at most
    // 24 characters.
    char digits[32];
    text_.append(digits, std::to_chars(digits, std::end(digits), number).ptr);
  }

  std::mt19937_64 random_{58};
  std::string text_;
};

}  // namespace halvo::hvio3::bench
