/*
 * Checks the XML documents through the common `IXmlDoc` interface, then the pool that hands out
 * their memory. Parameterised tests run the same sample as text and as binary XML and spell out
 * where the two forms part. The later tests cover parsing, printing, editing and copying of text
 * documents. `XmlDocHolder` releases the document it holds, while raw `IXmlDoc` pointers must be
 * released by hand. Getters return whether the value was found and write the fallback when it was
 * not, so the checks look at both.
 */
#include <gmock/gmock.h>

#include <cstring>
#include <thread>

#include "testkit/files.h"
#include "testkit/log_capture.h"
#include "testkit/xml.h"
#include "xml/tiny_xml_doc.h"
#include "xml/xml_doc_holder.h"
#include "xml/xml_doc_pool.h"

namespace halvo::utils {
namespace {

using testing::ElementsAre;
using testing::StartsWith;
using testkit::XmlTree;

// The buffer is often a temporary that is gone by the next statement, so tests that read the
// result also rely on the document not needing it.
XmlDocHolder Open(const std::string& data) {
  XmlDocHolder holder;
  EXPECT_TRUE(holder.OpenBuffer(data.data(), data.size()));
  return holder;
}

/// The sample document, as text and as binary XML.
class EitherXmlDoc : public testing::TestWithParam<bool> {
 protected:
  // Must stay ahead of `root`, whose initialiser reads it: members are initialised in the order of
  // their declaration.
  const bool binary = GetParam();
  const XmlDocHolder root = Open(binary ? testkit::BuildBinaryXml() : testkit::kSampleXml);
};

INSTANTIATE_TEST_SUITE_P(, EitherXmlDoc, testing::Bool(),
                         [](const auto& kind) { return kind.param ? "Binary" : "Text"; });

TEST_P(EitherXmlDoc, ReadsValuesAlongPaths) {
  bool on = false;
  float real = 0;
  std::int32_t number = 0;
  std::uint32_t count = 0;
  std::uint64_t big = 0;
  std::string text;
  // An empty path and a null one both mean the element itself.
  EXPECT_TRUE(root->GetAttrBool("", "on", on, false) && on);
  // 4000000000 fits 32 bits only without a sign; read as a signed number below, the same attribute
  // gives the fallback.
  EXPECT_TRUE(root->GetAttrUInt(nullptr, "uint", count, 0) && count == 4000000000u);
  EXPECT_TRUE(root->GetAttrUInt64("", "big", big, 0) && big == UINT64_MAX);
  EXPECT_TRUE(root->GetTextFloat("first/leaf", real, 0) && real == 0.25f);
  // The path leads to the parent and the index picks the child, so this reads the text of the
  // first child of `third`.
  EXPECT_TRUE(root->GetChildTextInt("third", 0, number, 0) && number == 42);
  EXPECT_TRUE(root->GetChildAttrInt("", 0, "id", number, 0) && number == 1);
  EXPECT_TRUE(root->CopyChildTextString("", 1, text, "") && text == "a < b");
  EXPECT_TRUE(root->CopyChildName("", 2, text, "") && text == "third");
  EXPECT_TRUE(root->ChildHasAttr("third", 0, "on") && !root->HasAttr("third", "on"));
  EXPECT_EQ(root->GetChildCount("first"), 2);

  float floats[2] = {};
  // Starts at 9 to show that the text form, which gives no floats here, still resets the count to
  // 0.
  std::size_t float_count = 9;
  EXPECT_EQ(root->GetChildTextFloats("first", 1, floats, float_count), binary);
  EXPECT_EQ(float_count, binary ? 2u : 0u);

  // "a < b" takes 5 characters and the terminator, so 6 bytes are just enough. With 5 the call
  // fails but still leaves the cut, terminated text "a < ".
  char buffer[6];
  EXPECT_TRUE(root->GetTextString("second", buffer, 6, ""));
  EXPECT_FALSE(root->GetTextString("second", buffer, 5, ""));
  EXPECT_STREQ(buffer, "a < ");
}

TEST_P(EitherXmlDoc, GivesFallbacksForWhatIsMissing) {
  std::int32_t number = 0;
  std::string text;
  // A missing element, then an empty step in the middle, at the end and at the front. Each path
  // serves as its own fallback, which shows that `text` was really written.
  for (const char* path : {"none/leaf", "first//leaf", "first/leaf/", "/first"}) {
    EXPECT_TRUE(!root->CopyTextString(path, text, path) && text == path) << path;
    EXPECT_EQ(root->GetChildCount(path), 0) << path;
    EXPECT_EQ(root->GetChildDoc(path, 0), nullptr) << path;
  }
  EXPECT_TRUE(!root->GetChildAttrInt("", -1, "id", number, 1) && number == 1);
  EXPECT_TRUE(!root->GetAttrInt("", "name", number, 2) && number == 2);
  EXPECT_TRUE(!root->GetAttrInt("", "uint", number, 3) && number == 3);

  // The children have the indexes 0 to 2. One past them the binary form gives null, the text form
  // a document without an element, whose getters still work.
  const XmlDocHolder beyond(root->GetChildDoc("", 3));
  EXPECT_EQ(static_cast<bool>(beyond), !binary);
  // `binary ||` keeps the null holder of the binary form from being dereferenced.
  EXPECT_TRUE(binary || (!beyond->GetName(text, "nameless") && text == "nameless"));
}

TEST_P(EitherXmlDoc, CountsAttributesItsOwnWay) {
  const XmlDocHolder first(root->GetDoc("first"));
  std::vector<std::string> listed;
  // The binary form counts 9 attributes, but only one of them gives a value; the text form counts
  // just that one. Callers must therefore check the result for each index.
  for (int index = 0; index < first->GetAttrCount(); ++index) {
    std::string name, value;
    first->GetAttrNameAt(index, name, "");
    if (first->GetAttrValueAt(index, value, "")) listed.push_back(name + '=' + value);
  }
  EXPECT_EQ(first->GetAttrCount(), binary ? 9 : 1);
  EXPECT_THAT(listed, ElementsAre("id=1"));
}

TEST_P(EitherXmlDoc, SavesItsChanges) {
  // The binary form takes the new integer and the new boolean, but its float and its text keep
  // their old values, 1.5 and "a < b". The text form takes all four changes.
  root->SetAttrInt("", "int", 3);
  root->SetAttrInt("", "float", 4);
  root->SetChildAttrBool("third", 0, "on", true);
  root->SetTextString("second", "new");
  const testkit::TempDir dir;
  ASSERT_TRUE(root->SaveFile((dir / "file").c_str()));
  // Every write to /dev/full fails for lack of space, so a save that ignored write errors would
  // report success here.
  EXPECT_FALSE(root->SaveFile("/dev/full"));

  XmlDocHolder saved;
  // The second call shows that a holder which already has a document can load again.
  ASSERT_TRUE(saved.OpenFile((dir / "file").c_str()) && saved.OpenFile((dir / "file").c_str()));
  std::string text;
  bool on = false;
  EXPECT_TRUE(saved->CopyAttrString("", "int", text, "") && text == "3");
  EXPECT_TRUE(saved->CopyAttrString("", "float", text, "") && text == (binary ? "1.5" : "4"));
  EXPECT_TRUE(saved->CopyTextString("second", text, "") && text == (binary ? "a < b" : "new"));
  EXPECT_TRUE(saved->GetAttrBool("third/leaf", "on", on, false) && on);
  EXPECT_FALSE(saved.OpenFile((dir / "missing").c_str()));
}

TEST(BinaryXmlDoc, OutlivesTheDocumentThatLoadedIt) {
  // Compared with the count at the end, so documents that live elsewhere in the process do not
  // matter.
  const std::size_t live_before = WatcherObject::LiveCount();
  {
    XmlDocHolder root = Open(testkit::BuildBinaryXml());
    const XmlDocHolder third(root->GetChildDoc("", 2));
    // A holder with a binary document does not take text. The failed load leaves a document that
    // can still be asked but has no children.
    EXPECT_FALSE(root.OpenBuffer("<a/>", 4));
    EXPECT_EQ(root->GetChildCount(""), 0);
    // Gives up the root's document; `third` must keep alive whatever it reads from.
    root = {};

    std::int32_t number = 0;
    bool on = false;
    EXPECT_TRUE(third->GetTextInt("leaf", number, 0) && number == 42);
    // The fallback is true, so a false `on` can only have come from the document.
    EXPECT_TRUE(third->GetAttrBool("leaf", "on", on, true) && !on);
  }
  EXPECT_EQ(WatcherObject::LiveCount(), live_before);
}

TEST(TinyXmlDoc, ReadsOnlyWholeNumbers) {
  const XmlDocHolder root = Open("<r empty='' sign=' +5' unit='5px' minus='-1' word='tRuE' digit='1'> 42 </r>");
  std::vector<std::int32_t> numbers;
  // Each reference from `emplace_back` is used only within its own call, since the next one may
  // move the vector's elements.
  for (const char* name : {"empty", "sign", "unit", "minus"}) root->GetAttrInt("", name, numbers.emplace_back(), 99);
  root->GetTextInt("", numbers.emplace_back(), 99);
  // Empty text reads as 0, blanks around a number and a plus sign are accepted, and "5px" gives
  // the fallback 99.
  EXPECT_THAT(numbers, ElementsAre(0, 5, 99, -1, 42));
  // Printing keeps the blank before 42 and drops the one after it.
  EXPECT_THAT(root->ToString(), testing::EndsWith("> 42</r>\n"));

  std::uint32_t wrapped = 0;
  bool on = false;
  // "-1" is accepted as unsigned and wraps round to 4294967295.
  EXPECT_TRUE(root->GetAttrUInt("", "minus", wrapped, 0) && wrapped == UINT32_MAX);
  EXPECT_TRUE(root->GetAttrBool("", "word", on, false) && on);
  EXPECT_FALSE(root->GetAttrBool("", "digit", on, false));
}

TEST(TinyXmlDoc, PrintsInTwoLayouts) {
  XmlDocHolder root;
  ASSERT_TRUE(root.CreateWithDeclaration("r", "1.0", "utf-8", "yes"));
  const XmlDocHolder child = root.AddChild("c");
  child->SetAttrFloat("", "a", 1.5f);
  child->SetAttrBool("", "b", false);
  const std::string declaration = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\" ?>\n";

  const testkit::TempDir dir;
  // The second round shows that neither way of printing changes the document or the layout of the
  // other.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(root->SaveFile((dir / "file").c_str()));
    EXPECT_EQ(dir.Read("file"), declaration + "<r>\n\t<c\n\t\ta=\"1.500000\"\n\t\tb=\"false\" />\n</r>\n");
    EXPECT_EQ(root->ToString(), declaration + "<r>\n    <c a=\"1.500000\" b=\"false\"/>\n</r>\n");
  }
  // Only the whole document can be saved, printed or parsed into, not a handle to an element
  // inside it.
  EXPECT_FALSE(child->SaveFile((dir / "child").c_str()) || child->ToString() || child->Parse("<a/>"));
}

TEST(TinyXmlDoc, LogsParseErrorsAndKeepsNoElement) {
  XmlDocHolder root = Open("<?xml version='1.0'?><a/>");
  // A declaration that was read is not printed again, unlike one made by `CreateWithDeclaration`.
  EXPECT_STREQ(root->ToString(), "<a/>\n");
  for (const std::string text : {"<?xml version='1.0' <a/>", "<a><b></a>"}) {
    const testkit::LogCapture log;
    EXPECT_FALSE(root.OpenBuffer(text.data(), text.size()));
    EXPECT_THAT(log.Lines(), ElementsAre(StartsWith("TinyXml parse error : ")));
    // Nothing of the broken text or of the previous document remains to take a child, although the
    // second text begins with a valid `<a>`.
    EXPECT_FALSE(root.AddChild("c"));
  }
}

TEST(TinyXmlDoc, IsEdited) {
  const XmlDocHolder root = Open("<r x='1'><a><gone/></a><b>old<kept/></b><c/><d><e/><f/></d><g/></r>");
  // The new text replaces `<gone/>` in `a`, whereas in `b` it replaces only "old" and `<kept/>`
  // stays.
  root->SetTextInt("a", 1);
  root->SetChildTextString("", 1, "new");
  root->SetChildName("d", 1, "renamed");
  EXPECT_TRUE(root->RemoveAttr("", "x") && !root->RemoveAttr("", "x"));
  // Index 0 of `d` is `e`, so the removal by name finds nothing afterwards.
  EXPECT_TRUE(root->RemoveChildAt("d", 0) && !root->RemoveChild("d/e"));

  std::vector<IXmlDoc*> children;
  ASSERT_TRUE(root->GetChildDocs("", children));
  // The children are a, b, c, d and g, so index 2 is `c`. The new element goes in behind it and
  // takes its place once `c` is removed. The returned document is the caller's to release.
  children[2]->InsertSiblingAfter("after")->Release();
  EXPECT_TRUE(children[2]->RemoveSelf() && !children[2]->RemoveSelf());
  // With an empty path `RemoveChild` takes out the element itself, here `g`, and the handle can
  // then add nothing.
  EXPECT_TRUE(children[4]->RemoveChild("") && !children[4]->AddChild("none"));
  for (IXmlDoc* child : children) child->Release();

  EXPECT_EQ(XmlTree(root->ToString()), XmlTree("<r><a>1</a><b>new<kept/></b><after/><d><renamed/></d></r>"));
}

TEST(TinyXmlDoc, CopiesAndComparesTextDocumentsOnly) {
  // Long enough to show a copy that goes through a short fixed buffer.
  const std::string attributes = " " + std::string(300, 'n') + "='" + std::string(5000, 'v') + "' b='2'";
  const XmlDocHolder source = Open("<s" + attributes + "><c><d/></c></s>");
  const XmlDocHolder target = Open("<t/>");
  const XmlDocHolder binary = Open(testkit::BuildBinaryXml());

  for (IXmlDoc* other : {binary.Get(), static_cast<IXmlDoc*>(nullptr)}) {
    EXPECT_FALSE(target->CopyFrom(other) || target->AppendChildren(other) || target->CopyChildrenIfEmpty(other));
    EXPECT_TRUE(target->AttrsDiffer(other));
  }
  EXPECT_TRUE(target->AttrsDiffer(source.Get()));
  EXPECT_TRUE(target->CopyFrom(source.Get()) && !target->CopyChildrenIfEmpty(source.Get()));
  // Copying a document into itself must come to an end: it appends the children it had, so `c`
  // appears twice, while the attributes stay single.
  EXPECT_TRUE(target->CopyFrom(target.Get()));
  EXPECT_FALSE(target->AttrsDiffer(source.Get()));
  EXPECT_EQ(XmlTree(target->ToString()), XmlTree("<t" + attributes + "><c><d/></c><c><d/></c></t>"));
  // The order counts: equal names and values in another order are reported as different.
  EXPECT_TRUE(Open("<e a='1' b='1'/>")->AttrsDiffer(Open("<e b='1' a='1'/>").Get()));
}

TEST(XmlDocPool, GrowsAndShrinksByBlocks) {
  XmlDocPool pool;
  // One more than 1024, which makes the pool open a second block.
  std::vector<TinyXmlDoc*> taken(1025);
  for (TinyXmlDoc*& document : taken) document = pool.Take();
  EXPECT_EQ(reinterpret_cast<char*>(taken[1]) - reinterpret_cast<char*>(taken[0]), 64);
  EXPECT_EQ(pool.BlockCount(), 2);
  EXPECT_EQ(pool.LiveCount(), 1025);

  pool.GiveBack(taken[7]);
  // The slot that was returned last is handed out first.
  EXPECT_EQ(pool.Take(), taken[7]);
  const std::size_t bytes_of_two = pool.TotalBytes();
  for (TinyXmlDoc* document : taken) pool.GiveBack(document);
  // With everything returned, one of the two equal blocks is freed and the other is kept.
  EXPECT_EQ(pool.TotalBytes(), bytes_of_two / 2);
  EXPECT_EQ(pool.LiveCount(), 0);
}

TEST(XmlDocPool, RefusesAnOverrunSlotAndASecondReturn) {
  XmlDocPool pool;
  const testkit::LogCapture log;
  void* const slot = pool.TakeSlot();
  pool.GiveBackSlot(slot);
  // The second return is refused with a log line. Accepted, it could hand the same slot to two
  // owners.
  pool.GiveBackSlot(slot);

  ASSERT_EQ(pool.TakeSlot(), slot);
  // Wipes the whole slot, including what the pool checks on return. The slot is then refused and
  // not handed out again.
  std::memset(slot, 0, XmlDocPool::kSlotSize);
  pool.GiveBackSlot(slot);
  EXPECT_NE(pool.TakeSlot(), slot);
  EXPECT_THAT(log.Lines(), ElementsAre("Fatal Error! invalid memory!", "Fatal Error! invalid memory!"));
}

TEST(XmlDocPool, ServesSeveralThreads) {
  XmlDocPool pool;
  const auto churn = [&pool] {
    std::vector<TinyXmlDoc*> taken(3000);
    for (TinyXmlDoc*& document : taken) document = pool.Take();
    for (TinyXmlDoc* document : taken) pool.GiveBack(document);
  };
  { const std::jthread threads[] = {std::jthread(churn), std::jthread(churn), std::jthread(churn)}; }
  // The threads were joined at the end of their block, so the counts are final. Up to 9000
  // documents were out at once, yet one block remains.
  EXPECT_EQ(pool.BlockCount(), 1);
  EXPECT_EQ(pool.LiveCount(), 0);
}

}  // namespace
}  // namespace halvo::utils
