/*
 * Tests the binary format from both sides. Decoding is tried on files built by a Python expression
 * through `BuildBinaryXml` or put together byte by byte in `Assemble`, among them malformed ones.
 * Encoding is tried by sending text through `Encode` and reading the result with the decoder.
 * Further tests cover the depth limit, conversions between types and saving after values were
 * overwritten.
 */
#include <gmock/gmock.h>

#include "tagbin/decoder.h"
#include "tagbin/encoder.h"
#include "testkit/files.h"
#include "testkit/xml.h"

namespace halvo::tagbin {
namespace {

using namespace std::literals;
using testing::ElementsAre;
using testkit::BuildBinaryXml;
using testkit::XmlTree;

std::string TextOf(const TagbinDecoder& decoder) {
  std::string text;
  decoder.dfs(decoder.GetNodeByIndex(0), text, 0);
  return text;
}

std::string Encode(const std::string& text) {
  tinyxml2::XMLDocument document;
  EXPECT_EQ(document.Parse(text.c_str()), tinyxml2::XML_SUCCESS);
  // The buffer starts out filled, so the result also shows that `Convert` clears it, even when it
  // returns 0.
  std::vector<char> bytes(text.begin(), text.end());
  const std::int64_t size = TagbinEncoder().Convert(&document, bytes);
  EXPECT_EQ(size, std::ssize(bytes));
  return {bytes.begin(), bytes.end()};
}

/// A file with the element name "e" and the attribute names "a", "b" and "a" again.
std::string Assemble(const std::string& nodes, const std::string& values, int offset_error = 0) {
  const std::string tables = "\1e\0\3a\0b\0a\0"s;
  // The offset counts from the end of the header: 10 bytes of tables, 8 of the offset itself and,
  // for instance, 3 of nodes give 21. `offset_error` shifts it to point at a wrong place.
  const std::uint64_t offset = tables.size() + 8 + nodes.size() + offset_error;
  return std::string(kMagic) + "reserved" + tables + std::string(reinterpret_cast<const char*>(&offset), 8) + nodes +
         values;
}

// No attributes, then the type byte of a string and its terminator.
const std::string kBare = "\0\1\0"s;  // The values of a node without attributes or text.

TEST(Decoder, ReadsAFileThatPythonBuilt) {
  TagbinDecoder decoder;
  ASSERT_TRUE(decoder.Read(BuildBinaryXml()));

  EXPECT_EQ(XmlTree(TextOf(decoder)), XmlTree(testkit::kSampleXml));
  EXPECT_EQ(decoder.GetNodeSize(), 7);
  // Nodes are numbered level by level, so this grandchild of the root is the last of the seven.
  EXPECT_EQ(decoder.GetNodeByIndex(0)->GetChildByName("third")->GetChildByIndex(0)->Index(), 6);
  EXPECT_EQ(decoder.GetNodeByIndex(7), nullptr);
  EXPECT_EQ(decoder.GetNodeByIndex(0)->GetChildByIndex(-1), nullptr);
}

TEST(Decoder, KeepsTheLastValueOfARepeatedName) {
  TagbinDecoder decoder;
  // Two nodes, the second a child of the first. Names 0 and 2 are both "a", so "z" replaces "x" in
  // the first place, ahead of "b". The child's own "a" must not be mixed up with its parent's.
  ASSERT_TRUE(decoder.Read(Assemble("\2\0\1\0\0"s, "\3\0\1x\0\1\1y\0\2\1z\0\1\0"s + "\1\0\1w\0\1\0"s)));
  EXPECT_EQ(TextOf(decoder), "<e a=\"z\" b=\"y\">\n\t<e a=\"w\"/>\n</e>\n");
}

TEST(Decoder, RefusesMalformedFiles) {
  // A count that no file here can back with bytes. It has to be refused before a table is sized
  // for it.
  const std::string huge = "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x7F";
  // Each case breaks one rule. In "its own child" node 1 claims a child when the next free node is
  // node 1 itself. In "children past the end" the root claims two children, but only one node
  // follows. The long name stays within the file but would be spelled out to ten million bytes,
  // beyond the permitted multiple of the file's size.
  const std::pair<const char*, std::string> cases[] = {
      {"text", "<a>some text that is long enough</a>"},
      {"name count", std::string(kMagic) + "reserved" + huge},
      {"node count", Assemble(huge + "\0\0"s, kBare)},
      {"attribute count", Assemble("\1\0\0"s, huge + "\1\0"s)},
      {"float count", Assemble("\1\0\0"s, "\0\6\xFF\xFF\xFF\x7F"s)},
      {"element name", Assemble("\1\1\0"s, kBare)},
      {"attribute name", Assemble("\1\0\0"s, "\1\3\1\0\1\0"s)},
      {"children past the end", Assemble("\2\0\2\0\0"s, kBare + kBare)},
      {"its own child", Assemble("\2\0\0\0\1"s, kBare + kBare)},
      {"a long name used very often", BuildBinaryXml("node('e', *[node('n' * 10000)] * 1000)")},
      {"type 0", Assemble("\1\0\0"s, "\0\0\0"s)},
      {"type 9", Assemble("\1\0\0"s, "\0\x09\0"s)},
      {"values past the end", Assemble("\1\0\0"s, kBare, 4)},
      {"values inside the tables", Assemble("\1\0\0"s, "\1\0\0"s, -1)},
  };
  TagbinDecoder decoder;
  for (const auto& [name, file] : cases) {
    // A good file is read before each bad one, so the node count of 0 below shows that a failed
    // read drops the earlier document.
    ASSERT_TRUE(decoder.Read(Assemble("\1\0\0"s, "\0\6\xFF\xFF\xFF\xFF"s))) << "a negative count means no floats";
    EXPECT_FALSE(decoder.Read(file)) << name;
    EXPECT_EQ(decoder.GetNodeSize(), 0) << name;
  }

  const std::string sample = BuildBinaryXml();
  // The values end the file, so each shorter prefix, the empty one included, lacks something that
  // the parser needs.
  for (std::size_t size = 0; size < sample.size(); ++size) {
    EXPECT_FALSE(decoder.ReadFromBuffer(sample.data(), size)) << size;
  }
}

TEST(Codec, LimitsTheDepth) {
  const auto chain = [](int depth) {
    // `reduce` wraps the innermost node `depth - 1` times, so 512 gives 511 wrappings and 512
    // levels.
    return BuildBinaryXml("__import__('functools').reduce(lambda inner, _: node('e', inner), range(" +
                          std::to_string(depth - 1) + "), node('e'))");
  };
  EXPECT_TRUE(TagbinDecoder().Read(chain(512)));
  EXPECT_FALSE(TagbinDecoder().Read(chain(513)));

  tinyxml2::XMLDocument document;
  std::vector<char> bytes;
  tinyxml2::XMLNode* deepest = &document;
  // `deepest` ends as the 512th element, the last level that is accepted. One more child makes the
  // encoder return 0, at the same limit as the decoder.
  for (int i = 0; i < 512; ++i) deepest = deepest->InsertEndChild(document.NewElement("e"));
  EXPECT_GT(TagbinEncoder().Convert(&document, bytes), 0);
  deepest->InsertEndChild(document.NewElement("e"));
  EXPECT_EQ(TagbinEncoder().Convert(&document, bytes), 0);
}

TEST(Codec, RestoresTheTreeOfAText) {
  // The last text holds a line break and a tab in an attribute and a carriage return in text. An
  // XML parser normalizes these when they stand raw, so they survive only if they are printed as
  // character references.
  for (const char* text : {testkit::kSampleXml, testkit::kAwkwardXml, "<a b='1&#10;&#9;2'>x&#13;y</a>"}) {
    TagbinDecoder decoder;
    ASSERT_TRUE(decoder.Read(Encode(text)));
    EXPECT_EQ(XmlTree(TextOf(decoder)), XmlTree(text));
  }
  EXPECT_EQ(Encode("<!-- no element -->"), "");
}

TEST(Encoder, TypesOnlyWhatComesBackUnchanged) {
  using enum ValueType;
  // The integers sit at the borders of the types: 2147483648 is one past int32, 4294967296 one
  // past uint32, and -2147483649 one below int32, where no unsigned type fits. "1.50" and "1,2"
  // can be read as numbers but come back spelled differently, so they stay strings.
  const std::pair<std::string, ValueType> cases[] = {
      {"-2147483648", kInt32}, {"2147483648", kUInt32}, {"4294967296", kUInt64}, {"-2147483649", kInt64},
      {"1.5", kFloat},         {"FALSE", kBool},        {"true", kString},       {"1.000000,-2.500000", kFloatArray},
      {"01", kString},         {"1.50", kString},       {"1,2", kString},        {"nan", kString},
      {"", kString},
  };
  for (const auto& [text, type] : cases) {
    TagbinDecoder decoder;
    ASSERT_TRUE(decoder.Read(Encode("<e a='" + text + "'>" + text + "</e>")));
    EXPECT_EQ(decoder.GetNodeByIndex(0)->GetAttrByName("a")->Type(), type) << text;
    // The same characters as element text are never typed.
    EXPECT_EQ(decoder.GetNodeByIndex(0)->Text().Type(), kString) << text;
  }
}

TEST(Element, ConvertsByTheStoredType) {
  TagbinDecoder decoder;
  ASSERT_TRUE(decoder.Read(
      BuildBinaryXml("node('e', a=i32(-7), b=u32(2**31), c=f32(-2.75), d=f32(2**31), e=f32(float('nan')), f=flag(9), "
                     "g=string('12'), h=string('x'), i=floats(3), j=floats(1, 2), k=i64(5), l=string('1, 2.5'))")));
  const TagbinNode& node = *decoder.GetNodeByIndex(0);

  std::vector<std::int32_t> ints;
  // Each integer starts at 99, so a 99 in the result marks a conversion that failed and left it
  // alone: 2**31 does not fit, "x" is no number and two floats are not one. -2.75 is cut to -2,
  // and the flag 9 counts as 1.
  for (const TagbinElement& attribute : node.Attributes()) attribute.ToInt(ints.emplace_back(99));
  EXPECT_THAT(ints, ElementsAre(-7, 99, -2, 99, 99, 1, 12, 99, 3, 99, 5, 1));

  std::int32_t bits = 99;
  // The bits are kept and not the value, so 2**31 turns into the least int32. An eight-byte
  // integer and a string are refused.
  EXPECT_TRUE(node.GetAttrByName("b")->ToBitsOfWidth(bits) && bits == INT32_MIN);
  EXPECT_TRUE(!node.GetAttrByName("k")->ToBitsOfWidth(bits) && !node.GetAttrByName("g")->ToBitsOfWidth(bits));

  std::uint64_t wide = 0;
  EXPECT_FALSE(node.GetAttrByName("a")->ToUint64(wide));
  EXPECT_TRUE(node.GetAttrByName("d")->ToUint64(wide));
  EXPECT_EQ(wide, 1u << 31);

  float floats[2] = {};
  std::size_t count = 0;
  for (const char* name : {"j", "l"}) {
    // Room for one float is too little for two, so the call fails.
    EXPECT_FALSE(node.GetAttrByName(name)->ToFloatArray({floats, 1}, count)) << name;
    EXPECT_TRUE(node.GetAttrByName(name)->ToFloatArray(floats, count)) << name;
    EXPECT_EQ(count, 2u);
  }
  // These come from "l", which was read last and overwrote the 1 and 2 of "j".
  EXPECT_THAT(floats, ElementsAre(1, 2.5));

  char text[6];
  // "-2.75" takes five characters and a terminator, so 5 is one too small.
  EXPECT_FALSE(node.GetAttrByName("c")->ToCharArray(text, 5));
  EXPECT_TRUE(node.GetAttrByName("c")->ToCharArray(text, 6));
  EXPECT_STREQ(text, "-2.75");
}

TEST(Decoder, SavesWhatWasOverwritten) {
  const testkit::TempDir dir;
  TagbinDecoder decoder;
  EXPECT_FALSE(decoder.ReadFromFile(dir.Path().c_str()));
  EXPECT_FALSE(decoder.Save((dir / "empty").c_str()));
  ASSERT_TRUE(decoder.ReadFromFile(dir.Write("in", BuildBinaryXml("node('e', a=i32(1), b=f32(2))")).c_str()));

  // Only the int32 takes the -5; the float is expected to keep its 2 in the saved file.
  for (const TagbinElement& attribute : decoder.GetNodeByIndex(0)->Attributes()) attribute.Overwrite(-5);
  EXPECT_TRUE(decoder.Save((dir / "out").c_str()));
  EXPECT_EQ(dir.Read("out"), BuildBinaryXml("node('e', a=i32(-5), b=f32(2))"));
  // On Linux this device opens normally but fails each write for lack of space, so the error must
  // be noticed after opening.
  EXPECT_FALSE(decoder.Save("/dev/full"));
}

}  // namespace
}  // namespace halvo::tagbin
