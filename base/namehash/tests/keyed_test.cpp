#include "namehash/keyed.h"

#include <gtest/gtest.h>

#include <string>

namespace halvo {
namespace {

TEST(KeyedNameCheck, GivesTheReferenceValues) {
  // The key 00 01 .. 0f and the messages 00 01 .. of each length, from the reference vectors of SipHash-2-4.
  const NameCheckKey key = {0x0706050403020100, 0x0f0e0d0c0b0a0908};
  const struct {
    std::size_t length;
    std::uint64_t expected;
  } kCases[] = {{0, 0x726fdb47dd0e0e31}, {1, 0x74f839c593dc67fd},  {7, 0xab0200f58b01d137},
                {8, 0x93f5f5799a932462}, {15, 0xa129ca6149be45e5}, {63, 0x958a324ceb064572}};
  std::string message;
  for (int i = 0; i < 64; ++i) message.push_back(static_cast<char>(i));
  for (const auto& [length, expected] : kCases)
    EXPECT_EQ(KeyedNameCheck(key, message.data(), length), expected) << length;
}

TEST(KeyedNameCheck, TheProcessKeyIsDrawnOnce) {
  const NameCheckKey& key = ProcessNameCheckKey();
  EXPECT_EQ(&key, &ProcessNameCheckKey());
  EXPECT_NE(key, (NameCheckKey{0, 0}));
}

}  // namespace
}  // namespace halvo
