/*
 * Answers questions about the machine and this process through Windows-style calls and the
 * platform layer. Processor and system version facts are read once, when the static object behind
 * Instance is first built, and kept from then on. Memory and processor use are asked anew at each
 * call. Processor use is the difference between two samples, so it needs an earlier call, and all
 * callers share the one stored sample.
 */
#include "hvfoundation/system.h"

#include <bit>
#include <optional>

#include "hvfoundation/string_algo.h"
#include "platform/system.h"

namespace halvo::foundation {
namespace {

constexpr float kNoFigure = -1;

std::uint32_t ProcessorCount() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwNumberOfProcessors;
}

/// Two clocks in units of 100 nanoseconds.
struct UsageSample {
  std::int64_t wall_time = 0;
  std::int64_t process_time = 0;  ///< For each processor.
};

std::optional<UsageSample> SampleUsage() {
  // Process time adds up over all processors, so dividing by their number makes 100 percent mean
  // the whole machine: one busy core of four gives 25.
  static const std::int64_t processor_count = ProcessorCount();
  FILETIME now, creation, exit, kernel, user;
  GetSystemTimeAsFileTime(&now);
  if (!GetProcessTimes(GetCurrentProcess(), &creation, &exit, &kernel, &user)) return std::nullopt;
  // FILETIME holds its low half first, so on a little-endian machine its bytes are the 64-bit
  // count.
  const auto ticks = [](FILETIME time) { return std::bit_cast<std::int64_t>(time); };
  return UsageSample{ticks(now), (ticks(kernel) + ticks(user)) / processor_count};
}

}  // namespace

CPUInfo::CPUInfo() : core_count_(ProcessorCount()), endian_(CheckEndianMode()) {
  if (const auto description = platform::DescribeProcessor()) {
    name_ = StringAlgo::TrimCopy(description->name);
    speed_ = static_cast<float>(description->megahertz);
  }
}

Endian CPUInfo::CheckEndianMode() { return std::endian::native == std::endian::little ? Endian::Little : Endian::Big; }

const CPUInfo& CPUInfo::Instance() {
  static const CPUInfo info;
  return info;
}

OSInfo::OSInfo() {
  OSVERSIONINFOA info = {};
  // The call reads this size to tell which structure it was given, so it must be set first.
  info.dwOSVersionInfoSize = sizeof info;
  if (GetVersionExA(&info)) version_ = Version(info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber);
}

const OSInfo& OSInfo::Instance() {
  static const OSInfo info;
  return info;
}

const System& System::Instance() {
  static const System system;
  return system;
}

float System::GetCpuUsage() const {
  static UsageSample previous;
  const auto sample = SampleUsage();
  if (!sample) return kNoFigure;
  // The first call has nothing to compare with, so it only stores its sample.
  if (previous.wall_time == 0 || previous.process_time == 0) {
    previous = *sample;
    return kNoFigure;
  }
  // Without this the division below would be by zero. The stored sample stays as it is.
  if (sample->wall_time == previous.wall_time) return kNoFigure;

  const auto elapsed = static_cast<float>(sample->wall_time - previous.wall_time);
  const auto used = static_cast<float>(sample->process_time - previous.process_time);
  previous = *sample;
  // The added half shifts the result by 0.5: 25 used of 100 elapsed gives 25.5, and an idle
  // process 0.5.
  return (used * 100 + elapsed * 0.5f) / elapsed;
}

std::uint64_t System::GetMemoryUsed() const {
  PROCESS_MEMORY_COUNTERS counters;
  return K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters) ? counters.WorkingSetSize : 0;
}

std::uint32_t System::GetTotalMemory() const {
  constexpr std::uint64_t kMebibyte = 1 << 20;
  MEMORYSTATUSEX status = {.dwLength = sizeof status, .ullTotalPhys = 0};
  GlobalMemoryStatusEx(&status);
  return static_cast<std::uint32_t>(status.ullTotalPhys / kMebibyte);
}

const std::string& System::GetDeviceManufacturer() const {
  static const std::string manufacturer;
  return manufacturer;
}

const std::string& System::GetDeviceModel() const {
  static std::string model;
  // An empty answer is not kept, so the adapters are listed again at each call until there is one.
  if (model.empty()) {
    const std::vector<std::string> adapters = platform::DisplayAdapters();
    if (!adapters.empty()) model = adapters.front();
  }
  return model;
}

}  // namespace halvo::foundation
