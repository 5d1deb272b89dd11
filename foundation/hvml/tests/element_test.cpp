/*
 * Tests an XML element tree that is held either as parsed text or in a binary form, "tagbin". One
 * parameterised suite loads the same sample document in both forms and expects the same
 * navigation, typed reads and saved changes from each. The other tests pin down where the forms
 * part: reads of numbers that do not fit, edits that the binary form refuses, and the lines that
 * refusals and failed loads log. The last tests convert trees between the forms and compare them
 * through XmlTree, so a result need not match its source character for character.
 */
#include "hvml/element.h"

#include <gmock/gmock.h>

#include <memory>
#include <sstream>

#include "testkit/files.h"
#include "testkit/log_capture.h"
#include "testkit/xml.h"

namespace halvo::xml {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::EndsWith;
using testing::StartsWith;
using testkit::XmlTree;
using Root = std::unique_ptr<Element>;

// Passes the length along, so zero bytes in binary data do not end it early. A failed load gives
// an empty Root, which the tests check before use.
Root Load(const std::string& data) { return Root(Element::Create(data.data(), data.size())); }

std::string Printed(const Element& element) {
  std::ostringstream text;
  element.Print(text);
  return text.str();
}

/// The sample document, as text and as binary XML.
class EitherKind : public testing::TestWithParam<bool> {
 protected:
  // Must stay above `root`: members are initialised in the order of declaration, and the
  // initialiser of `root` reads this one.
  const bool binary = GetParam();
  const Root root = Load(binary ? testkit::BuildBinaryXml() : testkit::kSampleXml);
};

INSTANTIATE_TEST_SUITE_P(, EitherKind, testing::Bool(),
                         [](const auto& kind) { return kind.param ? "Binary" : "Text"; });

TEST_P(EitherKind, ReachesOneObjectForEachElement) {
  ASSERT_TRUE(root);
  EXPECT_EQ(root->IsBinary(), binary);
  // The doubled slash and the trailing one must not stop the search in either form.
  Element* const leaf = root->FindByPath("/third//leaf/");
  Element* const second = root->GetChild("second");
  ASSERT_TRUE(leaf && second);

  EXPECT_EQ(second, root->GetChildAt(1));
  // Reaches the same element by two routes, as the next sibling of "second" and as the parent of
  // the leaf. Comparing pointers shows that both routes give one object, not two equal ones.
  EXPECT_EQ(second->GetNextSibling(), leaf->GetParent());
  EXPECT_STREQ(second->GetPrevSibling()->GetName(), "first");
  EXPECT_EQ(second->GetParent(), root.get());
  EXPECT_EQ(leaf->GetRoot(), root.get());
  // Here the forms differ: a lone slash gives the root itself in the binary form and null in the
  // text form.
  EXPECT_EQ(root->FindByPath("/"), binary ? root.get() : nullptr);
  // An index of 1ull << 32 would become 0 if it were cut to 32 bits, and would then give the first
  // child instead of null.
  for (Element* nothing : {root->GetParent(), root->GetNextSibling(), leaf->GetPrevSibling(), leaf->GetNextSibling(),
                           root->GetChildAt(3), root->GetChildAt(1ull << 32), root->FindByPath("first/none/leaf")}) {
    EXPECT_EQ(nothing, nullptr);
  }

  EXPECT_EQ(root->GetChildCount(), 3u);
  EXPECT_TRUE(root->IsRoot() && !leaf->IsRoot());
  EXPECT_TRUE(leaf->HasChild() && !root->HasChild()) << "HasChild is inverted";
}

TEST_P(EitherKind, ConvertsAttributesAndTexts) {
  std::uint64_t big = 0;
  std::int64_t wide = 0;
  std::uint32_t count = 0;
  int number = 0;
  float real = 0;
  bool on = false;
  // Each default in these successful reads differs from the expected value, so a read that fell
  // back to its default would fail the test.
  EXPECT_TRUE(root->GetUInt64("big", &big, 0) && big == UINT64_MAX);
  EXPECT_TRUE(root->GetInt64("int", &wide, 0) && wide == -7);
  EXPECT_TRUE(root->GetUInt("uint", &count, 0) && count == 4000000000u);
  EXPECT_TRUE(root->GetInt("float", &number, 0) && number == 1);
  EXPECT_TRUE(root->GetFloat("int", &real, 0) && real == -7.0f);
  EXPECT_TRUE(root->GetBool("on", &on, false) && on);
  // Text that is no number and a missing attribute both give false and store the default. The
  // defaults 8 and 9 differ, so the second check cannot pass on what the first one left behind.
  EXPECT_TRUE(!root->GetInt("name", &number, 8) && number == 8);
  EXPECT_TRUE(!root->GetInt("none", &number, 9) && number == 9);

  char buffer[Element::kCharArraySize];
  EXPECT_TRUE(root->GetCharArray("low", buffer, ""));
  EXPECT_STREQ(buffer, "-9223372036854775808");
  // The default is cut to fit the array with its terminating zero: 1023 of the 2000 characters
  // remain.
  EXPECT_FALSE(root->GetCharArray("none", buffer, std::string(2000, 'x').c_str()));
  EXPECT_EQ(buffer, std::string(1023, 'x'));

  std::string text;
  root->GetString("name", text, "");
  EXPECT_EQ(text, "x \"&\" y");
  EXPECT_STREQ(root->GetChild("second")->GetText(), "a < b");
  EXPECT_STREQ(root->FindByPath("third/leaf")->GetText(), "42");
}

TEST_P(EitherKind, SavesItsChanges) {
  // Sets only attributes that exist already, because the binary form cannot gain new ones.
  EXPECT_TRUE(root->SetInt("int", 3) && root->SetBool("on", false) && root->SetUInt("uint", 4) &&
              root->SetFloat("float", 0.5f) && root->SetUInt64("big", 6) && root->SetInt64("low", -8));
  const testkit::TempDir dir;
  ASSERT_TRUE(root->Save((dir / "file").c_str()));
  const Root saved = Load(dir.Read("file"));

  EXPECT_EQ(saved->IsBinary(), binary);
  const char* const changed = R"re(int="3" on="(false|FALSE)" uint="4" float="0.5" .* big="6" low="-8")re";
  EXPECT_THAT(Printed(*saved), testing::ContainsRegex(changed));
  EXPECT_FALSE(root->Save((dir / "no/folder").c_str()));
  // This device opens normally but fails writes for lack of space, so Save has to notice a failed
  // write as well as the failed open above.
  EXPECT_FALSE(root->Save("/dev/full"));
}

/// A typed read of a stored number. Where the stored type and the read have the same width, the binary form reads the
/// stored bytes as the requested type, which is what the text form's conversion gives too. Across widths the binary
/// form converts with range checks, where the text form wraps or clamps.
struct TypedRead {
  const char* stored;
  enum { kInt, kUInt, kInt64, kUInt64 } as;
  // What the binary form's getter returns. When false, `bits` holds the default that was passed
  // in.
  bool found;
  std::uint64_t bits;  ///< the value read, as the bits of a 64-bit number
  // False leaves the text form unchecked for this row.
  bool text_agrees;
};

TEST(BinaryElement, ReadsAtTheStoredWidthAsTheTextFormDoes) {
  // Signed results are widened with their sign: 2147483648 read as kInt is -2147483648, hence
  // 0xFFFFFFFF80000000. Unsigned 32-bit results leave the high half zero. A refused read expects
  // the default 5, or -5 for the signed getters, which is 0xFFFFFFFFFFFFFFFF - 4.
  const TypedRead reads[] = {
      {"-1", TypedRead::kUInt, true, 0xFFFFFFFFu, true},
      {"-2147483648", TypedRead::kUInt, true, 0x80000000u, true},
      {"4294967295", TypedRead::kInt, true, 0xFFFFFFFFFFFFFFFFu, true},
      {"2147483648", TypedRead::kInt, true, 0xFFFFFFFF80000000u, true},
      {"-1", TypedRead::kInt, true, 0xFFFFFFFFFFFFFFFFu, true},
      {"-9223372036854775808", TypedRead::kUInt64, true, 0x8000000000000000u, true},
      {"-2147483649", TypedRead::kUInt64, true, 0xFFFFFFFF7FFFFFFFu, true},
      {"18446744073709551615", TypedRead::kInt64, true, 0xFFFFFFFFFFFFFFFFu, false},  // the text form clamps these
      {"9223372036854775808", TypedRead::kInt64, true, 0x8000000000000000u, false},
      {"18446744073709551615", TypedRead::kUInt64, true, 0xFFFFFFFFFFFFFFFFu, true},
      {"-1", TypedRead::kUInt64, false, 5, false},  // out of range across widths, where the text form wraps
      {"4294967296", TypedRead::kUInt, false, 5, false},
      {"-2147483649", TypedRead::kInt, false, 0xFFFFFFFFFFFFFFFFu - 4, false},
      {"4294967295", TypedRead::kInt64, true, 0xFFFFFFFFu, true},
  };
  // Row i becomes attribute "a" + i of a single element, so one conversion covers the whole table.
  const Root text = Load("<e/>");
  for (std::size_t i = 0; i < std::size(reads); ++i) {
    text->SetString(("a" + std::to_string(i)).c_str(), reads[i].stored);
  }
  const Root binary(Element::ConvertTagbin(text.get()));
  ASSERT_TRUE(binary);

  // The variables start at the same values as the defaults passed in. The comma in each case makes
  // the widening to 64 bits run after the getter has filled its variable.
  const auto read = [](Element& element, const std::string& name, const TypedRead& row) {
    const char* const key = name.c_str();
    std::int32_t i32 = -5;
    std::uint32_t u32 = 5;
    std::int64_t i64 = -5;
    std::uint64_t u64 = 5;
    bool found = false;
    switch (row.as) {
      case TypedRead::kInt: found = element.GetInt(key, &i32, -5), u64 = std::uint64_t(std::int64_t{i32}); break;
      case TypedRead::kUInt: found = element.GetUInt(key, &u32, 5), u64 = u32; break;
      case TypedRead::kInt64: found = element.GetInt64(key, &i64, -5), u64 = std::uint64_t(i64); break;
      case TypedRead::kUInt64: found = element.GetUInt64(key, &u64, 5); break;
    }
    return std::pair(found, u64);
  };
  for (std::size_t i = 0; i < std::size(reads); ++i) {
    const TypedRead& row = reads[i];
    const std::string name = "a" + std::to_string(i);
    EXPECT_EQ(read(*binary, name, row), std::pair(row.found, row.bits)) << row.stored << " as read " << int(row.as);
    if (row.text_agrees) {
      EXPECT_EQ(read(*text, name, row), read(*binary, name, row)) << row.stored;
    }
  }
}

TEST(TextElement, IsEdited) {
  const Root root = Load("<r>\n x \t<a><b><c/></b></a><!--note--><d><e/><e/></d><f/></r>");
  // Spaces, tabs and line breaks around the text are trimmed, while an element without text gives
  // null rather than an empty string.
  EXPECT_STREQ(root->GetText(), "x");
  EXPECT_EQ(root->GetChild("f")->GetText(), nullptr);
  // Cloned before the edits, so that the last check shows a deep copy: "b" and "c" leave the
  // original but stay in the clone.
  const Root clone(root->GetChild("a")->Clone());

  ASSERT_TRUE(root->FindByPath("a/b/c"));
  root->RemoveByPath("a/b");
  // An empty path must remove nothing.
  root->RemoveByPath("");
  root->GetChild("d")->RemoveAllChildren();
  root->RemoveChild("f");
  root->AddChild("g")->SetString("k", "v");

  EXPECT_EQ(XmlTree(Printed(*root)), XmlTree("<r>\n x<a/><d/><g k='v'/></r>"));
  EXPECT_EQ(Printed(*clone), "<a>\n    <b>\n        <c/>\n    </b>\n</a>\n");
}

TEST(BinaryElement, RefusesEdits) {
  const std::string file = testkit::BuildBinaryXml();
  const Root root = Load(file);
  const testkit::TempDir dir;
  const testkit::LogCapture log;

  root->RemoveChild("first");
  EXPECT_EQ(root->AddChild("new"), nullptr);
  EXPECT_FALSE(root->SetString("name", "new"));
  EXPECT_EQ(root->Clone(), nullptr);
  EXPECT_FALSE(root->GetChild("first")->Save((dir / "child").c_str()));
  // Numbers can be overwritten in the binary form, even through a setter of another numeric type,
  // but a missing attribute cannot be added.
  EXPECT_TRUE(root->SetInt("float", 2));
  EXPECT_FALSE(root->SetInt("none", 2));

  // One line for each refused call, in call order: RemoveChild, AddChild, SetString, Clone and the
  // child's Save. The failed SetInt logs nothing, since no sixth line is allowed.
  EXPECT_THAT(log.Lines(), ElementsAre("Tagbin is not editable!", "Tagbin is not editable!",
                                       "Tagbin's string attribute is not editable!", "Tagbin is not clonable!",
                                       "Only root element of tagbin can be saved to file!"));
  root->Save((dir / "root").c_str());
  EXPECT_EQ(dir.Read("root"), file);
}

TEST(Element, LogsFailedLoads) {
  const std::string cut = testkit::BuildBinaryXml().substr(0, 100);
  const testkit::LogCapture log;
  EXPECT_FALSE(Load("<a>\n<b =></a>"));
  EXPECT_FALSE(Load("<!-- nothing -->"));
  EXPECT_FALSE(Load(cut));
  // A length of 0 does not mean an empty document: the text is still read, and no line is logged
  // for it.
  EXPECT_STREQ(Root(Element::Create("<a/>", 0))->GetName(), "a");
  EXPECT_THAT(log.Lines(), ElementsAre(AllOf(StartsWith("TinyXml parse error : "), EndsWith(" row 2")),
                                       "Xml element without anty element!", StartsWith("Tagbin is malformed")));
}

TEST(Element, KeepsItsTreeThroughBothConversions) {
  for (const char* source : {testkit::kSampleXml, testkit::kAwkwardXml}) {
    const Root text = Load(source);
    const Root binary(Element::ConvertTagbin(text.get()));
    ASSERT_TRUE(binary && binary->IsBinary());
    const Root again(Element::ConvertTiXml(binary.get()));
    ASSERT_TRUE(again && !again->IsBinary());

    EXPECT_EQ(XmlTree(Printed(*again)), XmlTree(source));
    // Converting an element that already has the target form gives null, not a copy.
    EXPECT_EQ(Element::ConvertTagbin(binary.get()), nullptr);
    EXPECT_EQ(Element::ConvertTiXml(text.get()), nullptr);
  }
}

TEST(Element, ConvertsAChildAndLeavesItInPlace) {
  const Root root(Element::CreateEmpty("r"));
  root->AddChild("a")->AddChild("b")->SetInt("n", 1);

  const Root binary(Element::ConvertTagbin(root->GetChild("a")));
  ASSERT_TRUE(binary);
  EXPECT_EQ(XmlTree(Printed(*binary)), XmlTree("<a><b n='1'/></a>"));
  EXPECT_EQ(XmlTree(Printed(*root)), XmlTree("<r><a><b n='1'/></a></r>"));
  // A root from CreateEmpty gives null here, although its child converts and so do the loaded
  // roots in the tests above.
  EXPECT_EQ(Element::ConvertTagbin(root.get()), nullptr);
}

}  // namespace
}  // namespace halvo::xml
