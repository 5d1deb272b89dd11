/*
 * Exercises a JSON value type with shared containers, together with its parser and writer. Trees
 * are mostly checked by writing them on one line and comparing the text, which covers structure,
 * order and numbers at once. The last two tests use Python as an independent judge: they write
 * files into temporary folders and run scripts that print only differences, so empty output means
 * success.
 */
#include "hvio3/ujson.h"

#include <gmock/gmock.h>

#include <cmath>
#include <sstream>
#include <thread>

#include "testkit/files.h"
#include "testkit/process.h"

namespace halvo::ujson {
namespace {

using namespace std::literals;

constexpr to_string_options kCompact = {.indent = 0};
constexpr to_string_options kAscii = {.indent = 0, .encoding = to_string_options::ascii};

/// Parses from a buffer that ends with the text, so that a sanitizer sees any look beyond it.
parse_result Parse(std::string_view text) {
  // The vector is destroyed on return, so the parsed tree must own its text and cannot point into
  // the input.
  const std::vector<char> exact(text.begin(), text.end());
  return parse(exact.data(), exact.size());
}

TEST(JsonValue, SharesContainersBetweenCopies) {
  static_assert(sizeof(value) == 32);
  value source = array_items{1, "a string of more than 15 bytes"};
  value copy = source;
  // The copy refers to the same array, so an item pushed through it is seen through the source
  // too, which then has three.
  copy.to_array()->push_back(true);
  EXPECT_EQ(source.to_array()->size(), 3u);

  const value moved = std::move(source);
  EXPECT_EQ(source, null);
  EXPECT_EQ(moved.to_array(), copy.to_array());
  // Building a value from the array itself, and not from a value that holds it, makes a separate
  // container.
  EXPECT_NE(value(*copy.to_array()).to_array(), copy.to_array());
}

// The parser cuts the heap parts of a tree's nodes from shared slabs: a part must live on for as long as any value
// holds it, wherever the rest of the tree and the parser have gone, and may be let go of on any thread.
TEST(JsonValue, KeepsWhatOutlivesTheParsedTree) {
  // Each object is followed by a comma, so the closing {} keeps the text valid and brings the
  // array to 5001 items.
  std::string text = "[";
  for (int i = 0; i < 5000; ++i) text += R"({"name": "a name of more than fifteen bytes", "list": [1, 2]},)";
  text += "{}]";

  std::vector<value> kept;
  std::vector<value> on_a_thread;
  {
    const value root = Parse(text).root;
    const array_items& items = *root.to_array();
    // Takes the items 0, 997, 1994, 2991, 3988 and 4985, hence the six expected below. The odd
    // ones among them are also held by the other list.
    for (std::size_t i = 0; i < items.size(); i += 997) kept.push_back(items[i]);
    for (std::size_t i = 1; i < items.size(); i += 2) on_a_thread.push_back(items[i]);
  }
  // The thread's function does nothing. Its captured values are what matter: they are let go of
  // with the closure, after the root has already been destroyed.
  std::thread([released = std::move(on_a_thread)] {}).join();

  ASSERT_EQ(kept.size(), 6u);
  for (const value& item : kept) {
    const object_members& members = *item.to_object();
    EXPECT_EQ(find(members, "name")->second.to_string(), "a name of more than fifteen bytes");
    EXPECT_EQ(to_string(find(members, "list")->second, kCompact), "[1,2]");
  }
}

TEST(JsonValue, TakesAssignmentsFromInsideItself) {
  // Each assignment below takes its source from a container that the target itself owns. Letting
  // go of the old content before securing the new would read freed memory.
  const auto nested = [] { return Parse(R"([["a string of more than 15 bytes"]])").root; };
  value copied = nested(), moved = nested(), list = nested();
  copied = copied.to_array()->front();
  moved = std::move(moved.to_array()->front());
  list = *list.to_array()->front().to_array();
  // The const cast selects copy assignment, here from the value to itself.
  list = std::as_const(list);

  // All three now hold an array with one string. The loop assigns a pointer to that string's own
  // characters, so they must be copied before the array is released.
  for (value* each : {&copied, &moved, &list}) {
    *each = each->to_array()->front().to_string().data();
    EXPECT_EQ(each->to_string(), "a string of more than 15 bytes");
  }
}

TEST(JsonValue, KeepsStringsOfEveryLength) {
  for (std::size_t length : {0, 1, 15, 16, 100}) {
    std::string text(length, 'x');
    // An embedded NUL shows that the length is stored and not found by scanning for the end.
    if (length > 1) text[1] = '\0';
    const value string = text;
    EXPECT_EQ(string.to_string(), text);
    // This reads one past the view, which is valid only because a value keeps a NUL after its
    // text.
    EXPECT_EQ(string.to_string().data()[length], '\0');
    EXPECT_EQ(string, value(std::string(text)));
  }
  EXPECT_EQ(value(1).to_string("fallback"), "fallback");
  EXPECT_EQ(value(1).to_string().data(), nullptr);
}

TEST(JsonValue, ChecksUtf8OnlyWhenAssigned) {
  for (const std::string& padding : {""s, std::string(15, 'a'), std::string(40, 'a')}) {
    // In order: a lead byte without its continuation, an overlong NUL, a surrogate, a code point
    // above U+10FFFF, a lone continuation byte and a sequence cut short. The padding moves the
    // fault away from the start of the text.
    for (const char* bad : {"\xC3\x28", "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x80", "\xE2\x82"}) {
      value target = padding + bad + padding;
      EXPECT_TRUE(target.is_string());
      // Construction accepts any bytes, while assigning the same bytes gives null, so code that
      // needs valid UTF-8 cannot rely on a constructed value.
      EXPECT_TRUE((target = padding + bad + padding).is_null());
      EXPECT_TRUE((target = padding + "😀" + padding).is_string());
    }
  }
}

TEST(JsonValue, ComparesRepresentationAndOrder) {
  // A plain int is stored as a double, so it equals 5.0 but not a 64-bit integer 5. Equality asks
  // for the same representation, not just the same number.
  EXPECT_EQ(value(5), value(5.0));
  EXPECT_EQ(value(0.0), value(-0.0));
  EXPECT_NE(value(5), value(std::int64_t{5}));
  EXPECT_NE(value(std::uint64_t{5}), value(std::int64_t{5}));
  EXPECT_NE(value(std::nan("")), value(std::nan("")));
  EXPECT_EQ(Parse(R"({"a":[1],"b":2})").root, Parse(R"({"a":[1],"b":2})").root);
  EXPECT_NE(Parse(R"({"a":[1],"b":2})").root, Parse(R"({"b":2,"a":[1]})").root);
  EXPECT_NE(Parse("[[true]]").root, Parse("[[false]]").root);
}

TEST(JsonValue, ConvertsNumbers) {
  EXPECT_EQ(value(-3.9).to_int32(), -3);
  // Out-of-range input has fixed results that callers may see: 1e10 gives the smallest int32, -1.0
  // wraps to the largest uint32, and a 64-bit integer keeps only its low 32 bits, so 0x100000007
  // becomes 7.
  EXPECT_EQ(value(1e10).to_int32(), INT32_MIN);
  EXPECT_EQ(value(-1.0).to_uint32(), UINT32_MAX);
  EXPECT_EQ(value(std::nan("")).to_int64(), INT64_MIN);
  EXPECT_EQ(value(1e19).to_uint64(), 10000000000000000000u);
  EXPECT_EQ(value(1e30).to_uint64(), 1ull << 63);
  EXPECT_EQ(value(std::int64_t{0x1'0000'0007}).to_int32(), 7);
  EXPECT_EQ(value(std::int64_t{-2}).to_double(), -2.0);
  EXPECT_EQ(value(UINT64_MAX).to_float(), 0x1p64f);
  EXPECT_EQ(value("5").to_int32(9), 9);
  // A number is not a boolean, so the fallback true is returned even for 0.
  EXPECT_TRUE(value(0).to_boolean(true));
}

TEST(JsonParser, ChoosesTheRepresentationOfNumbers) {
  // Equality includes the representation, so the type of each expected value matters. 2^53 is
  // still a double, 2^53 + 1 would lose its last digit as one and becomes int64, and 2^63 is one
  // too large for int64 and becomes uint64.
  const std::pair<const char*, value> cases[] = {
      {"100", 100.0},
      {"1e5", 1e5},
      {"9007199254740992", 0x1p53},
      {"9007199254740993", std::int64_t{9007199254740993}},
      {"-9223372036854775808", -0x1p63},
      {"9223372036854775808", std::uint64_t{1} << 63},
      // Reals on either side of the bounds of exact factors, each the nearest double as the compiler reads it.
      {"0.1", 0.1},
      {"123456.789e-3", 123.456789},
      {"1e22", 1e22},
      {"1e23", 1e23},
      {"1.5e-22", 1.5e-22},
      {"9007199254740993.0", 9007199254740993.0},
      {"9007199254740995e-22", 9007199254740995e-22},
      {"-1234567890123456789.0", -1234567890123456789.0},
      {"4.9e-324", 4.9e-324},
      {"17976931348623157e292", 1.7976931348623157e308},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(Parse(text).root, expected) << text;
}

TEST(JsonParser, GivesTheLastErrorAndWhatWasBuilt) {
  const struct {
    std::string_view text, message, built;
  } cases[] = {
      {"[1]\0]"sv, "", "[1]"},
      {"", "Invalid syntax on line 1.", "null"},
      {"[1]\n]", "Invalid syntax on line 2.", "[1]"},
      {"[1,]", "Invalid syntax on line 1.", "[1,null]"},
      {"[1 2]", "Invalid syntax on line 1.", "[1,null]"},
      {"{\"a\":[1,\n2\n", "Invalid syntax on line 3.", R"({"a":[1,2]})"},
      {"{\"a\" 1\n,\n\"b\":2}", "Invalid syntax on line 2.", R"({"a":null,"b":2})"},
      {"[\r\n1,\r\n\"\\ud83d\",\r\n2]", "Invalid syntax on line 3.", "[1,null]"},
      {"[[1\0],\n2]"sv, "Invalid syntax on line 1.", "[[1]]"},
      {"[,\n1e400,\n3]", "Bad number on line 2.", "[null,null,3]"},
      {"18446744073709551616", "Bad number on line 1.", "null"},
      {"[tru", "Invalid syntax on line 1.", "[]"},
  };
  for (const auto& [text, message, built] : cases) {
    const parse_result result = Parse(text);
    EXPECT_EQ(result.message(), message) << text;
    EXPECT_EQ(result.line == -1, message.empty()) << text;
    EXPECT_EQ(to_string(result.root, kCompact), built) << text;
  }
}

TEST(JsonParser, LimitsTheDepth) {
  // Depth 512 is the last one accepted. A million brackets show that the refusal itself does not
  // use up the stack.
  const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_EQ(Parse(nested(512)).error, none);
  EXPECT_EQ(Parse(nested(513)).error, invalid_syntax);
  EXPECT_EQ(Parse(nested(1'000'000)).error, invalid_syntax);
}

TEST(JsonValue, IsWrittenAndFreedAtAnyDepthBuiltInCode) {
  constexpr std::size_t kDepth = 100'000;
  for (const bool in_objects : {false, true}) {
    // This is far deeper than the parser allows, so the tree is built from the inside out,
    // starting from null. Leaving the loop body destroys it, which would overflow the stack if
    // each level were freed by a nested call.
    value root;
    for (std::size_t i = 0; i < kDepth; ++i) {
      if (in_objects) {
        root = value(object_members{{"k", std::move(root)}});
      } else {
        root = value(array_items{std::move(root), value(1)});
      }
    }
    std::string expected;
    for (std::size_t i = 0; i < kDepth; ++i) expected += in_objects ? "{\"k\":" : "[";
    expected += "null";
    for (std::size_t i = 0; i < kDepth; ++i) expected += in_objects ? "}" : ",1]";
    // Comparing inside EXPECT_TRUE keeps a failure from printing texts of hundreds of thousands of
    // characters.
    EXPECT_TRUE(to_string(root, kCompact) == expected);
  }
}

TEST(JsonWriter, LaysOutWithTabs) {
  const char* const compact = R"({"name":"x","list":[1,2,[3],{"k":true}],"empty":{},"none":[]})";
  const value root = parse(compact).root;
  EXPECT_EQ(to_string(root, {.indent = -1}), compact);
  // An empty object gets a line break between its braces, but an empty array stays "[]".
  EXPECT_EQ(
      to_string(root, {.indent = 1}),
      "{\n\t\"name\" : \"x\",\n\t\"list\" : [\n\t\t1,2,[\n\t\t\t3\n\t\t],\n\t\t{\n\t\t\t\"k\" : true\n\t\t}\n\t],\n"
      "\t\"empty\" : {\n\t},\n\t\"none\" : []\n}");

  std::ostringstream stream;
  // Streaming uses the default indentation, four tabs for a level.
  stream << parse("[1]").root;
  EXPECT_EQ(stream.str(), "[\n\t\t\t\t1\n]");
}

TEST(JsonWriter, EscapesStrings) {
  const value text = "\"\\/\b\f\n\r\t\x1F\x7F\0é😀"s;
  // DEL is written as it is, unlike the control characters below 0x20. It needs a literal of its
  // own because raw strings do not read escapes.
  EXPECT_EQ(to_string(text, kCompact), R"("\"\\/\b\f\n\r\t\u001F)"
                                       "\x7F"
                                       R"(\u0000é😀")");
  // Characters above U+FFFF take two escapes: U+1F600 becomes the surrogates D83D and DE00.
  EXPECT_EQ(to_string(text, kAscii), R"("\"\\/\b\f\n\r\t\u001F)"
                                     "\x7F"
                                     R"(\u0000\u00E9\uD83D\uDE00")");
  EXPECT_EQ(to_string(value("a\xF0\x9F"), kAscii), R"("a\uFFFD")");
}

TEST(JsonWriter, WritesShortNumbersAndCutsDecimals) {
  // A limit of 0 means no limit. Otherwise decimals are cut, not rounded, so 2.999 gives 2.99.
  // They are counted in the plain number even when an exponent is written: 12345678901.25 is cut
  // to 12345678901.2 and then becomes 1.23456789012e+10.
  const struct {
    double number;
    int max_decimals;
    std::string text;
  } cases[] = {
      {-0.0, 0, "0"},
      {0.1, 0, "0.1"},
      {-9999999999, 2, "-9999999999"},
      {1234567890.5, 0, "1234567890.5"},
      {1e10, 0, "1e+10"},
      {1e-10, 0, "0.0000000001"},
      {-1.5e-11, 0, "-1.5e-11"},
      {2.999, 2, "2.99"},
      {-0.004, 2, "-0.00"},
      {12345678901.25, 1, "1.23456789012e+10"},
      {1e-300, 200, "0." + std::string(200, '0')},
      {1.5, INT32_MAX, "1.5"},
      {-INFINITY, 0, "-inf"},
      {NAN, 0, "nan"},
  };
  for (const auto& [number, max_decimals, text] : cases) {
    EXPECT_EQ(to_string(number, {.max_decimals = max_decimals}), text);
  }
}

/// Prints each file of the second folder whose values differ from those of its original in the first.
constexpr char kCompareInPython[] = R"(
import json, pathlib, sys
def load(path):
    return json.loads(path.read_bytes(), object_pairs_hook=lambda members: ("object", members))
for written in pathlib.Path(sys.argv[2]).iterdir():
    if load(written) != load(pathlib.Path(sys.argv[1], written.stem)):
        print(written.name)
)";

TEST(JsonCorpus, IsJudgedRightAndWrittenBackToTheSameValues) {
  const auto corpus = testkit::Corpus("json");
  if (!corpus) GTEST_SKIP() << "no JSON corpus";

  const testkit::TempDir written;
  std::vector<std::string> misjudged;
  for (const auto& entry : std::filesystem::directory_iterator(*corpus)) {
    const std::string name = entry.path().filename();
    const parse_result result = Parse(testkit::ReadFile(entry.path()));
    // An accepted file must not be named n_, nor a refused one y_. Files with other prefixes may
    // go either way.
    if (name.starts_with(result.error == none ? "n_" : "y_")) misjudged.push_back(name);
    if (!name.starts_with("y_")) continue;
    // The script removes the last suffix to find the original, so y_a.json.ascii is compared with
    // y_a.json.
    written.Write(name + ".indented", to_string(result.root));
    written.Write(name + ".ascii", to_string(result.root, kAscii));
  }

  EXPECT_THAT(misjudged, testing::ElementsAre("n_multidigit_number_then_00.json")) << "a NUL ends the text";
  EXPECT_EQ(testkit::OutputOf(testkit::Python({"-c", kCompareInPython, *corpus, written.Path()})), "");
}

TEST(JsonNumbers, SurviveATripFromPythonAndBack) {
  const testkit::TempDir original, written;
  // The fixed seed makes runs repeatable. 80,000 random bytes give 10,000 doubles of every
  // magnitude, without the NaNs and infinities that JSON cannot express. Setting the lowest bit
  // makes the large integers odd.
  const std::string text = testkit::OutputOf(testkit::Python({"-c", R"(
import json, math, random, struct
random.seed(1)
numbers = [x for (x,) in struct.iter_unpack("d", random.randbytes(80000)) if math.isfinite(x)]
numbers += [random.uniform(-1, 1) * 10 ** random.randint(-12, 12) for _ in range(10000)]
numbers += [random.randrange(-2**63, 2**64) | 1 for _ in range(1000)]
print(json.dumps([x for x in numbers if isinstance(x, float) or abs(x) > 2**53])))"}));
  original.Write("numbers", text);
  written.Write("numbers.json", to_string(Parse(text).root));
  EXPECT_EQ(testkit::OutputOf(testkit::Python({"-c", kCompareInPython, original.Path(), written.Path()})), "");

  // Each double in as few digits as Python's own shortest form, which are the same digits.
  EXPECT_EQ(testkit::OutputOf(testkit::Python({"-c", R"(
import json, re, sys
def digits(text):
    return re.split('[eE]', text.lstrip('-'))[0].replace('.', '').strip('0')
numbers = json.loads(open(sys.argv[1]).read())
texts = json.loads(open(sys.argv[2]).read(), parse_float=str, parse_int=str)
for number, text in zip(numbers, texts):
    if isinstance(number, float) and digits(text) != digits(repr(number)):
        print(text, repr(number))
)",
                                               original / "numbers", written / "numbers.json"})),
            "");
}

}  // namespace
}  // namespace halvo::ujson
