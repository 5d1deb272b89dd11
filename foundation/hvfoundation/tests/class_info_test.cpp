/*
 * Tests the table of classes and offsets that a setup function fills. Each setup function adds its
 * own class and then calls those of its bases with their offsets, so one walk from the most
 * derived class records the whole family. The table answers kind questions and casts from it.
 */
#include "hvfoundation/class_info.h"

#include <gtest/gtest.h>

namespace halvo::foundation {
namespace {

constexpr std::uint64_t kSprite = 10, kDrawable = 11, kNamed = 12;

void SetupDrawable(ClassInfo* table, std::uint64_t offset) {
  table->AddClass("Drawable", kDrawable, offset, nullptr);
  IBase::SetupClassInfo(table, offset);
}

void SetupNamed(ClassInfo* table, std::uint64_t offset) {
  table->AddClass("Named", kNamed, offset, nullptr);
  IBase::SetupClassInfo(table, offset);
}

void SetupSprite(ClassInfo* table, std::uint64_t offset) {
  table->AddClass("Sprite", kSprite, offset, nullptr);
  SetupDrawable(table, offset + 8);
  // Both bases bring in IBase, first at 8 and then at 24. The cast to it below must give 8.
  SetupNamed(table, offset + 24);
}

TEST(ClassInfo, KnowsEveryBaseAndKeepsTheFirstOffsetOfASharedOne) {
  const ClassInfo sprite(SetupSprite);
  EXPECT_STREQ(sprite.GetClassNameA(), "Sprite");
  EXPECT_TRUE(ClassInfo::IsExactKindOf(&sprite, kSprite));
  EXPECT_FALSE(ClassInfo::IsExactKindOf(&sprite, kNamed));
  EXPECT_TRUE(ClassInfo::IsKindOf(&sprite, kNamed));
  EXPECT_FALSE(ClassInfo::IsKindOf(&sprite, 0));
  EXPECT_FALSE(ClassInfo::IsKindOf(nullptr, kSprite));

  char object[32] = {};
  EXPECT_EQ(sprite.TypeCast(kNamed, object), object + 24);
  EXPECT_EQ(sprite.TypeCast(IBase::CLASS_ID, object), object + 8);
  EXPECT_EQ(sprite.TypeCast(99, object), nullptr);
}

TEST(ClassInfoDeathTest, AFullTableStopsTheProcess) {
  ClassInfo full([](ClassInfo* table, std::uint64_t) {
    for (std::uint64_t id = 1; id <= 32; ++id) table->AddClass("Class", id, 0, nullptr);
  });
  // The 32 entries are used up, so one more call must end the process, even with an id that is
  // already there.
  EXPECT_DEATH(full.AddClass("Class", 1, 0, nullptr), "");
}

}  // namespace
}  // namespace halvo::foundation
