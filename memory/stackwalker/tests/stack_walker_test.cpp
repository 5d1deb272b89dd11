/*
 * Checks naming on a live stack through a helper with internal linkage, then on a library loaded
 * after the walker has already read its module list.
 */
#include "stackwalker/stack_walker.h"

#include <dlfcn.h>
#include <gmock/gmock.h>

namespace halvo {
namespace {

[[gnu::noinline]] std::vector<std::string> NamesFromHere(StackWalker& walker) {
  std::uint64_t frames[4];
  std::vector<std::string> names;
  for (const std::uint64_t frame : walker.Capture(frames)) names.push_back(walker.FunctionName(frame));
  return names;
}

TEST(StackWalker, NamesStaticFunctionsAndLibrariesThatCameLater) {
  StackWalker walker;
  EXPECT_THAT(NamesFromHere(walker),
              testing::Contains(testing::StartsWith("halvo::(anonymous namespace)::NamesFromHere")));

  const void* function = dlsym(dlopen("libzstd.so.1", RTLD_NOW), "ZSTD_compress");
  // FunctionName looks up the address minus 1, so entry plus 1 lands on the function's first byte.
  EXPECT_EQ(walker.FunctionName(reinterpret_cast<std::uint64_t>(function) + 1), "ZSTD_compress");
  EXPECT_EQ(walker.FunctionName(0x1000), "");
}

}  // namespace
}  // namespace halvo
