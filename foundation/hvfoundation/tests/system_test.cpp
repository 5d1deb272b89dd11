/*
 * Compares the reported facts with what Linux tools and files say of the same machine, then checks
 * that memory and processor use rise after real work. The usage test needs to make the process's
 * first call for processor use, since only that one must give -1.
 */
#include "hvfoundation/system.h"

#include <gmock/gmock.h>

#include <ctime>

#include "testkit/process.h"

namespace halvo::foundation {
namespace {

std::string Shell(const std::string& line) { return testkit::OutputOf({{"sh", "-c", line}}); }

TEST(System, FactsAreThisMachines) {
  EXPECT_EQ(CPUInfo::Instance().GetCoreCount(), std::stoul(Shell("grep -c ^processor /proc/cpuinfo")));
  EXPECT_EQ(CPUInfo::Instance().GetName() + '\n', Shell("sed -n 's/^model name.*: //p' /proc/cpuinfo | head -n 1"));
  EXPECT_GT(CPUInfo::Instance().GetSpeed(), 100);
  EXPECT_THAT(Shell("uname -r"), testing::StartsWith(OSInfo::Instance().GetVersion().GetString()));
  // MemTotal is in KiB, so dividing by 1024 gives MiB; the number's parsing stops at the unit.
  EXPECT_EQ(System::Instance().GetTotalMemory(), std::stoull(Shell("sed -n 's/^MemTotal://p' /proc/meminfo")) / 1024);
  EXPECT_EQ(System::Instance().GetDeviceModel().empty(),
            Shell("grep -hs ^0x03 /sys/bus/pci/devices/*/class; :").empty());
}

TEST(System, UsageFollowsWhatTheProcessDoes) {
  const System& system = System::Instance();
  EXPECT_EQ(system.GetCpuUsage(), -1);
  const std::uint64_t memory_before = system.GetMemoryUsed();

  static std::string touched;
  // Writing every byte makes the pages resident, so they count as memory used.
  touched.assign(64 << 20, 'x');
  // Burns 50 milliseconds of processor time, which clock counts, not time on the wall.
  for (const std::clock_t start = std::clock(); std::clock() - start < CLOCKS_PER_SEC / 20;) continue;

  EXPECT_GT(system.GetMemoryUsed(), memory_before + touched.size() / 2);
  // With four cores this is 25.5, and the limit below 38.25.
  const float one_busy_core = 100.0f / CPUInfo::Instance().GetCoreCount() + 0.5f;
  EXPECT_THAT(system.GetCpuUsage(), testing::AllOf(testing::Gt(0.5f), testing::Lt(one_busy_core * 1.5f)));
}

}  // namespace
}  // namespace halvo::foundation
