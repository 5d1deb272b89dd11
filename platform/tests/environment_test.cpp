/*
 * Checks that the wide environment calls translate PATH between the host's form and the Windows
 * form, while another variable changes only in its encoding.
 */
#include "platform/environment.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "testkit/process_state.h"

namespace {

TEST(Environment, TranslatesOnlyTheSearchPath) {
  const halvo::testkit::ScopedVariable path("PATH", "/usr/bin:tools/bin"), list("HALVO_LIST", std::nullopt);
  EXPECT_EQ(std::wstring(_wgetenv(L"PATH")), L"Z:\\usr\\bin;tools\\bin");

  // Only entries with a host form survive: the empty one and the one on C: go, and so does
  // `Z:\a:b`, whose colon would split the host's list in two.
  EXPECT_EQ(_wputenv(L"PATH=;Z:\\game\\bin;C:\\Windows;Z:\\a:b;/opt"), 0);
  EXPECT_STREQ(std::getenv("PATH"), "/game/bin:/opt");

  EXPECT_EQ(_wputenv(L"HALVO_LIST=a;b\\c=\u00E9"), 0);
  EXPECT_STREQ(std::getenv("HALVO_LIST"), "a;b\\c=é");
  // An empty value removes the variable, so the next read gives null; text without "=" is refused.
  EXPECT_EQ(_wputenv(L"HALVO_LIST="), 0);
  EXPECT_EQ(_wgetenv(L"HALVO_LIST"), nullptr);
  EXPECT_EQ(_wputenv(L"HALVO_LIST"), -1);
}

}  // namespace
