/*
 * Checks how a bool setting is loaded from XML, how it reports changes, and how the process-wide
 * registry saves, merges and reloads such settings. The fixture's item reads attribute `On` at
 * `a/b`, starts as true, and records the arguments of each change callback in `changes_`, which
 * the tests compare with the expected calls.
 */
#include "xml/config_item.h"

#include <gmock/gmock.h>

#include "testkit/process_state.h"
#include "xml/xml_doc_holder.h"

namespace halvo::utils {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using Item = HalvoConfigItem<bool>;

XmlDocHolder Document(std::string_view xml) {
  XmlDocHolder document;
  EXPECT_TRUE(document.OpenBuffer(xml.data(), xml.size()));
  return document;
}

class ConfigItem : public testing::Test {
 protected:
  HalvoConfigItemRegistry& registry_ = HalvoConfigItemRegistry::Instance();
  // Declared before the item whose callback writes to it, so it is destroyed after the item.
  std::vector<std::pair<bool, bool>> changes_;
  Item item_{"a/b", "On", true, "what it does",
             [this](Item&, bool previous, bool was_present) { changes_.emplace_back(previous, was_present); }};
};

TEST_F(ConfigItem, TheScriptHostHasTwo) {
  std::vector<std::string> texts;
  for (const HalvoConfigItemBase* item : registry_.GetSectionItems("python")) item->Save(texts);
  // Each item appends four strings, the first three being section, name and value, with a bool
  // written as 1 or 0.
  EXPECT_THAT(texts, ElementsAre("python", "ThreadEnable", "1", "", "python", "Optimize", "0", ""));
  EXPECT_EQ(registry_.Find("python", "threadenable"), nullptr);
  EXPECT_STREQ(registry_.Find("python", "ThreadEnable")->GetTypeName(), "bool");
}

// The steps share one item, so their order matters. The callback fires when the value or the
// presence of the attribute changes: 'maybe' does not convert and keeps true, yet reports {true,
// false} because the attribute has appeared. Once it is gone again, the item keeps its last value,
// false, rather than going back to true.
TEST_F(ConfigItem, LoadsAndNotifiesOfEveryChange) {
  const struct {
    const char* xml;
    bool loaded, value;
    std::vector<std::pair<bool, bool>> changes;
  } kSteps[] = {
      // A callback names the present flag that the step before it left; without a callback the flag stayed.
      {"<r><a/></r>", false, true, {}},
      {"<r><a><b On='maybe'/></a></r>", false, true, {{true, false}}},
      {"<r><a><b On='FALSE'/></a></r>", true, false, {{true, true}}},
      {"<r><a><b On='false'/></a></r>", true, false, {}},
      {"<r/>", false, false, {{false, true}}},
      {"<r/>", false, false, {}},
  };
  for (const auto& step : kSteps) {
    SCOPED_TRACE(step.xml);
    const XmlDocHolder document = Document(step.xml);
    EXPECT_EQ(item_.LoadAndNotify(&document), step.loaded);
    EXPECT_EQ(item_.Value(), step.value);
    EXPECT_EQ(std::exchange(changes_, {}), step.changes);
  }
}

TEST_F(ConfigItem, MergedValuesSurviveAReload) {
  // The registry keeps the document for the process, so both outlive the test.
  static const XmlDocHolder base = Document("<r><a><b On='true'/></a></r>");
  static const XmlDocHolder off = Document("<r><a><b On='false'/></a></r>");
  // The registry lasts as long as the process, so the case before any load needs a process of its
  // own.
  testkit::InAFreshProcess([&] {
    registry_.Merge(&off);
    EXPECT_TRUE(item_.Value()) << "there is no document yet";
  });

  registry_.LoadAll(&base);
  // Merging also writes the new value into `base`, as "0", which is why the reload that follows
  // still gives false.
  registry_.Merge(&off);
  registry_.ReloadAll();
  EXPECT_FALSE(item_.Value());
  EXPECT_THAT(base->ToString(), HasSubstr("On=\"0\""));

  base->SetAttrString("a/b", "On", "true");
  registry_.Reload("a/b", "On");
  // Just two calls are recorded: the merge from true to false, and the last reload back to true.
  // The first load and `ReloadAll` add none.
  EXPECT_THAT(changes_, ElementsAre(std::pair(true, true), std::pair(false, true)));
}

}  // namespace
}  // namespace halvo::utils
