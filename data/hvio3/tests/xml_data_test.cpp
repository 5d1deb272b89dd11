/*
 * Tests a document class that loads binary or text XML from streams and files, edits its elements
 * and saves it as text. Two helpers run loading and saving through memory streams. Their output is
 * compared as a parsed tree where only the content matters, and character by character where the
 * layout does.
 */
#include "hvio3/xml_data.h"

#include <gmock/gmock.h>

#include "hvio3/memory_stream.h"
#include "tagbin/encoder.h"
#include "testkit/files.h"
#include "testkit/xml.h"

namespace halvo::hvio3 {
namespace {

using namespace std::literals;
using testkit::XmlTree;

// Takes the data by value because the stream needs writable memory. That copy dies on return, so
// the document must not refer to it. The result is 0 on success.
int Load(XmlData& document, std::string data) {
  MemoryStream stream(data.data(), static_cast<int>(data.size()));
  return document.Load(stream);
}

std::string Saved(XmlData& document) {
  DynamicMemoryStream stream;
  EXPECT_EQ(document.Save(stream), 0);
  std::string text(stream.Length(), '?');
  // Saving leaves the position at the end, so without going back the read would find nothing.
  stream.SeekSet(0);
  stream.Read(text.data(), text.size());
  return text;
}

TEST(XmlData, LoadsBinaryXmlThatPythonBuilt) {
  XmlData document;
  ASSERT_EQ(Load(document, testkit::BuildBinaryXml()), 0);
  EXPECT_EQ(XmlTree(Saved(document)), XmlTree(testkit::kSampleXml));
  // An element without text must give an empty string here; a null pointer would fail the
  // comparison.
  EXPECT_STREQ(document.FindElement("root/first")->GetText(), "");
}

TEST(XmlData, KeepsTheTreeOfAnEncodedText) {
  tinyxml2::XMLDocument source;
  source.Parse(testkit::kAwkwardXml);
  std::vector<char> binary;
  tagbin::TagbinEncoder().Convert(&source, binary);

  XmlData document;
  ASSERT_EQ(Load(document, {binary.begin(), binary.end()}), 0);
  EXPECT_EQ(XmlTree(Saved(document)), XmlTree(testkit::kAwkwardXml));
}

TEST(XmlData, IsEmptyAfterLoadingNoElement) {
  const std::string magic = "\xC1\x59\x41\x0D";
  // Data that starts with the whole magic is treated as binary and gives 1 when it is cut short.
  // Three of its bytes are not enough, so they go to the text parser and return a tinyxml2 error
  // code.
  const std::pair<std::string, int> cases[] = {
      {magic + std::string(19, '\0'), 0},
      {magic, 1},
      {testkit::BuildBinaryXml().substr(0, 200), 1},
      {magic.substr(0, 3), tinyxml2::XML_ERROR_PARSING_TEXT},
      {"", tinyxml2::XML_ERROR_EMPTY_DOCUMENT},
      {"<a></b>", tinyxml2::XML_ERROR_MISMATCHED_ELEMENT},
  };
  XmlData document;
  for (const auto& [data, result] : cases) {
    // Gives the document old content, so that being empty afterwards proves that the load removed
    // it, even when it failed.
    document.AddElement("old");
    EXPECT_EQ(Load(document, data), result) << data;
    EXPECT_TRUE(document.IsEmpty()) << data;
  }
}

TEST(XmlData, LoadsFromTheMiddleOfAStream) {
  const std::string binary = testkit::BuildBinaryXml("node('binary')");
  std::string data = "head" + binary + "<text/>";
  MemoryStream stream(data.data(), static_cast<int>(data.size()));
  // Skips "head". The first load must then stop exactly behind the binary part, because the second
  // one continues from there.
  stream.SeekSet(4);

  XmlData document;
  EXPECT_TRUE(document.Load(stream) == 0 && document.FindElement("binary"));
  EXPECT_TRUE(document.Load(stream) == 0 && document.FindElement("text"));
}

TEST(XmlData, SavesInTheEngineLayout) {
  // Every attribute stands on its own line, one tab deeper than its element, and an unescaped '>'
  // in the source is saved as &gt;.
  const std::pair<const char*, const char*> cases[] = {
      {R"(<root a="1"><child b="2" c="&lt;'&quot;&amp;>"/><other/><t>x</t></root>)",
       "<root\n\ta=\"1\">\n\t<child\n\t\tb=\"2\"\n\t\tc=\"&lt;&apos;&quot;&amp;&gt;\" />\n\t<other "
       "/>\n\t<t>x</t>\n</root>\n"},
      {"<a/><!--one\ntwo-->", "<a />\n\n<!--one\ntwo-->"},
      {"", ""},
  };
  for (const auto& [source, expected] : cases) {
    XmlData document;
    Load(document, source);
    EXPECT_EQ(Saved(document), expected);
  }
}

TEST(XmlData, SavesAndLoadsFiles) {
  const testkit::TempDir dir;
  XmlData document, loaded;
  // GetElement creates the missing elements of the path, whereas FindElement only looks for them.
  document.GetElement("a/b")->SetAttribute("n", 1);
  ASSERT_EQ(document.Save(dir / "a.xml"), 0);
  ASSERT_EQ(loaded.Load(dir / "a.xml"), 0);
  EXPECT_EQ(loaded.FindElement("a/b")->IntAttribute("n"), 1);

  // Four bytes cannot hold the text, so saving must report the failed write.
  char small[4];
  MemoryStream stream(small, sizeof small);
  EXPECT_EQ(document.Save(stream), 1);
  EXPECT_EQ(document.Save(dir / "a.xml/below-a-file"), 1);
  EXPECT_EQ(loaded.Load(dir / "missing.xml"), 1);
  EXPECT_TRUE(loaded.IsEmpty());
}

TEST(XmlData, FindsClonesAndRemovesElements) {
  XmlData source, document;
  ASSERT_EQ(Load(source, "<a><b><c/></b><b/></a>"), 0);
  // The path is relative to the element that is given, and an element that exists is returned and
  // not created again.
  EXPECT_EQ(source.GetElement("b/c", source.FindElement("a")), source.FindElement("a/b/c"));
  for (const char* path : {"", "a/", "a//b", "/a", "a/c"}) EXPECT_EQ(source.FindElement(path), nullptr) << path;

  // The clone belongs to the target document, so removing the original from the source next does
  // not affect it.
  document.GetElement("x/y")->InsertEndChild(document.DeepCloneElement(source.FindElement("a/b")));
  source.RemoveElement(source.FindElement("a/b"));
  EXPECT_EQ(XmlTree(Saved(document)), XmlTree("<x><y><b><c/></b></y></x>"));
  document = std::move(source);
  EXPECT_EQ(XmlTree(Saved(document)), XmlTree("<a><b/></a>"));
}

TEST(XmlData, ResizesAListOfChildren) {
  XmlData document;
  ASSERT_EQ(Load(document, "<r><a/><!--kept--><b/><!--dropped--><a/></r>"), 0);
  tinyxml2::XMLElement* const root = document.FindElement("r");
  std::vector<tinyxml2::XMLElement*> list;

  XmlData::GetChildElementList(list, root, "a");
  // The list already has two entries, so nothing changes, although the root has three child
  // elements.
  document.ResizeChildElementList(list, root, 2, "n%d");
  EXPECT_THAT(list, testing::ElementsAre(root->FirstChild(), root->LastChild())) << "the list had that size";

  document.ResizeChildElementList(list, root, 1, "n%d");
  // After shrinking to 1 and growing to 3, the first <a> and the comment next to it remain and the
  // later nodes are gone. New elements are named by their index in the list, hence n1 and n2.
  document.ResizeChildElementList(list, root, 3, "n%d");
  EXPECT_EQ(Saved(document), "<r>\n\t<a />\n\t<!--kept-->\n\t<n1 />\n\t<n2 />\n</r>\n");
  EXPECT_EQ(list.back(), root->LastChild());
}

}  // namespace
}  // namespace halvo::hvio3
