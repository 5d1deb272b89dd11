#include <gmock/gmock.h>

#include <bit>
#include <random>

#include "hvwin32/bit_count.h"
#include "hvwin32/cpuid.h"
#include "testkit/files.h"

namespace halvo::win32 {
namespace {

/// A field of the kernel's description of the first processor, between blanks.
std::string CpuInfo(const std::string& field) {
  const std::string info = testkit::ReadFile("/proc/cpuinfo");
  const std::size_t start = info.find(':', info.find('\n' + field)) + 1;
  return info.substr(start, info.find('\n', start) - start) + ' ';
}

// The kernel's list dates from its start. A virtual machine may have moved to a richer processor since, so the list
// shows what must be there, and the compiler's own survey what must not.
TEST(Processor, HasWhatTheKernelLists) {
  using namespace cpuid;
  EXPECT_EQ(CpuInfo("vendor_id"), std::string(" ") + Vendor() + ' ');
  EXPECT_THAT(Brand(), testing::MatchesRegex("[ -~]{4,48}"));

  const std::string flags = CpuInfo("flags");
  const std::pair<bool (*)(), std::string> kFlags[] = {
      {SSE3, "pni"},          {PCLMULQDQ, "pclmulqdq"},
      {SSSE3, "ssse3"},       {FMA, "fma"},
      {CMPXCHG16B, "cx16"},   {SSE41, "sse4_1"},
      {SSE42, "sse4_2"},      {MOVBE, "movbe"},
      {POPCNT, "popcnt"},     {AES, "aes"},
      {XSAVE, "xsave"},       {AVX, "avx"},
      {F16C, "f16c"},         {RDRAND, "rdrand"},
      {MSR, "msr"},           {CX8, "cx8"},
      {SEP, "sep"},           {CMOV, "cmov"},
      {CLFSH, "clflush"},     {MMX, "mmx"},
      {FXSR, "fxsr"},         {SSE, "sse"},
      {SSE2, "sse2"},         {FSGSBASE, "fsgsbase"},
      {BMI1, "bmi1"},         {AVX2, "avx2"},
      {BMI2, "bmi2"},         {ERMS, "erms"},
      {INVPCID, "invpcid"},   {AVX512F, "avx512f"},
      {RDSEED, "rdseed"},     {ADX, "adx"},
      {AVX512CD, "avx512cd"}, {SHA, "sha_ni"},
      {LAHF, "lahf_lm"},      {SSE4a, "sse4a"},
      {MMXEXT, "mmxext"},
  };
  for (const auto& [predicate, flag] : kFlags) {
    EXPECT_TRUE(predicate() || flags.find(' ' + flag + ' ') == std::string::npos) << flag;
  }
}

TEST(Processor, LacksWhatTheCompilersSurveyLacks) {
  using namespace cpuid;
  EXPECT_EQ(SSE4a(), __builtin_cpu_supports("sse4a") != 0);
  EXPECT_EQ(XOP(), __builtin_cpu_supports("xop") != 0);
  EXPECT_EQ(BMI2(), __builtin_cpu_supports("bmi2") != 0);
  EXPECT_EQ(AVX512PF(), __builtin_cpu_supports("avx512pf") != 0);
  EXPECT_EQ(AVX512ER(), __builtin_cpu_supports("avx512er") != 0);
  EXPECT_EQ(SYSCALL(), __builtin_cpu_is("intel") != 0);
  EXPECT_FALSE(__builtin_cpu_is("intel") ? ABM() : LZCNT());
}

TEST(Processor, CountsBits) {
  std::vector<std::uint64_t> values = {0, UINT64_MAX};
  std::generate_n(std::back_inserter(values), 10000, std::mt19937_64());
  for (const std::uint64_t value : values) {
    const auto low = static_cast<std::uint32_t>(value);
    ASSERT_EQ(BitCount(value), std::popcount(value));
    ASSERT_EQ(BitCount(low), std::popcount(low));
  }
}

TEST(Processor, CountsBitsOfEitherSpellingOfA64BitValue) {
  static_assert(std::is_same_v<decltype(BitCount(~0ull)), std::uint64_t>);
  static_assert(std::is_same_v<decltype(BitCount(~std::uint64_t{0})), std::uint64_t>);
  static_assert(std::is_same_v<decltype(BitCount(0xFFFFFFFFu)), std::uint32_t>);
  EXPECT_EQ(BitCount(~0ull), 64u);
  EXPECT_EQ(BitCount(~std::uint64_t{0}), 64u);
  EXPECT_EQ(BitCount(0ull), 0u);
  EXPECT_EQ(BitCount(0xFFFFFFFFu), 32u);
  EXPECT_EQ(BitCount(0u), 0u);
}

}  // namespace
}  // namespace halvo::win32
