/*
 * Describes the processor, display adapters, system version, memory and process usage from /proc,
 * /sys and system calls, and supplies memory suited to large pages. FirstLine gives "" for a file
 * it cannot read, so missing details fall back to defaults. LargePageBlock owns its mapping and
 * passes it on by move. The Windows calls check the caller's handle or structure size before they
 * fill anything in.
 */
#include "platform/system.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <utility>

#include "failure.h"
#include "file_time.h"

namespace halvo::platform {
namespace {

namespace fs = std::filesystem;

std::string FirstLine(const fs::path& path) {
  std::string line;
  std::getline(std::ifstream(path), line);
  return line;
}

/// The maker and the model, from the system's list of PCI ids; the ids themselves where it has none.
std::string PciDeviceName(const std::string& vendor_id, const std::string& device_id) {
  // In the list a vendor's line starts with its id, a device's with one tab, and a subsystem's
  // with two, so the single tab here cannot match a subsystem.
  const std::string vendor_prefix = vendor_id + "  ", device_prefix = '\t' + device_id + "  ";
  std::ifstream list("/usr/share/misc/pci.ids");
  std::string vendor;
  for (std::string line; std::getline(list, line);) {
    if (vendor.empty()) {
      if (line.starts_with(vendor_prefix)) vendor = line.substr(vendor_prefix.size());
    } else if (line.starts_with(device_prefix)) {
      return vendor + ' ' + line.substr(device_prefix.size());
    } else if (!line.starts_with('\t') && !line.starts_with('#')) {
      // The next line without indent starts another vendor, whose devices may use the same ids.
      break;
    }
  }
  return "PCI device " + vendor_id + ':' + device_id;
}

// Sysfs writes "0x1234" where the list of ids has "1234". Erasing from an empty line is harmless,
// so an unreadable file gives "".
std::string PciId(const fs::path& path) { return FirstLine(path).erase(0, std::string_view("0x").size()); }

}  // namespace

std::optional<ProcessorDescription> DescribeProcessor() {
  std::ifstream file("/proc/cpuinfo");
  if (!file) return std::nullopt;
  ProcessorDescription description;
  // A blank line ends the first processor's block, and the blocks after it are not read.
  for (std::string line; std::getline(file, line) && !line.empty();) {
    const std::string value = line.substr(line.find(':') + 1);
    if (line.starts_with("model name")) description.name = value;
    if (line.starts_with("cpu MHz")) description.megahertz = std::atoi(value.c_str());
  }
  // That speed is the present one. Where the driver knows the nominal speed, it holds.
  const int kilohertz = std::atoi(FirstLine("/sys/devices/system/cpu/cpu0/cpufreq/base_frequency").c_str());
  // The file counts in kilohertz: 3600000 becomes 3600. If it is missing, atoi gives 0 and the
  // speed read above stays.
  if (kilohertz > 0) description.megahertz = kilohertz / 1000;
  return description;
}

std::vector<std::string> DisplayAdapters() {
  constexpr std::string_view kDisplayClass = "03";
  std::error_code ignored;
  // A directory is listed in no fixed order; the set sorts the devices, so the result is the same
  // from run to run. A listing that fails gives an empty set.
  const std::set<fs::path> devices(fs::directory_iterator("/sys/bus/pci/devices", ignored), {});
  std::vector<std::string> names;
  for (const fs::path& device : devices) {
    // The class reads like "0x030000", and its first two digits after the prefix are the base
    // class.
    if (!PciId(device / "class").starts_with(kDisplayClass)) continue;
    const bool is_primary = FirstLine(device / "boot_vga") == "1";
    // The adapter the system booted with goes to the front, and the others follow in path order.
    names.insert(is_primary ? names.begin() : names.end(),
                 PciDeviceName(PciId(device / "vendor"), PciId(device / "device")));
  }
  return names;
}

// Two mebibytes. The rounding masks below need a power of two.
constexpr std::uintptr_t kLargePage = 2 << 20;

void PreferLargePages(void* start, std::size_t size) {
  // The start is rounded up and the end down, so the advice never touches memory outside the
  // caller's range. A range from 1 to 7 MiB is advised from 2 to 6 MiB.
  const auto first = (reinterpret_cast<std::uintptr_t>(start) + kLargePage - 1) & ~(kLargePage - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(start) + size) & ~(kLargePage - 1);
  // A range that holds no whole large page has `first` at or past `end`, and the subtraction would
  // wrap.
  if (first < end) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

/// Maps a large page more than asked, and gives back the ends that lie off the large pages' bounds.
LargePageBlock::LargePageBlock(std::size_t size) {
  // The bound leaves room for both the rounding and the extra page. A refused size leaves the
  // block empty, as a failed mapping does.
  if (size == 0 || size > SIZE_MAX - 2 * kLargePage) return;
  const std::size_t whole = (size + kLargePage - 1) & ~(kLargePage - 1);
  void* const mapped = mmap(nullptr, whole + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return;
  const auto first = reinterpret_cast<std::uintptr_t>(mapped);
  const auto aligned = (first + kLargePage - 1) & ~(kLargePage - 1);
  if (aligned > first) munmap(mapped, aligned - first);
  // Say 4 MiB are wanted and the mapping starts at 5 MiB, so it ends at 11. The block is then 6 to
  // 10 MiB, with 1 MiB given back in front and 5 + 2 - 6 = 1 MiB behind.
  if (const std::size_t after = first + kLargePage - aligned) munmap(reinterpret_cast<void*>(aligned + whole), after);
  // This is only advice: if the host declines it, the block still works with ordinary pages.
  madvise(reinterpret_cast<void*>(aligned), whole, MADV_HUGEPAGE);
  start_ = reinterpret_cast<std::byte*>(aligned);
  size_ = whole;
}

LargePageBlock::~LargePageBlock() {
  if (start_) munmap(start_, size_);
}

LargePageBlock::LargePageBlock(LargePageBlock&& other) noexcept
    : start_(std::exchange(other.start_, nullptr)), size_(std::exchange(other.size_, 0)) {}

LargePageBlock& LargePageBlock::operator=(LargePageBlock&& other) noexcept {
  // Moving a block onto itself would otherwise unmap the memory it goes on pointing to.
  if (this != &other) {
    if (start_) munmap(start_, size_);
    start_ = std::exchange(other.start_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

}  // namespace halvo::platform

using namespace halvo::platform;

void GetSystemInfo(SYSTEM_INFO* info) { info->dwNumberOfProcessors = get_nprocs(); }

BOOL GetVersionExA(OSVERSIONINFOA* info) {
  if (info->dwOSVersionInfoSize != sizeof *info) return Fail(ERROR_INSUFFICIENT_BUFFER);
  utsname system = {};
  if (uname(&system) != 0) return FailFromErrno();
  *info = {sizeof *info, 0, 0, 0};
  // A release of "6.1.0-13" gives 6, 1 and 0. Numbers that the release lacks keep the zeros set
  // above.
  std::sscanf(system.release, "%u.%u.%u", &info->dwMajorVersion, &info->dwMinorVersion, &info->dwBuildNumber);
  return TRUE;
}

BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* status) {
  if (status->dwLength != sizeof *status) return Fail(ERROR_INVALID_PARAMETER);
  struct sysinfo system = {};
  if (sysinfo(&system) != 0) return FailFromErrno();
  // The host counts memory in units of `mem_unit` bytes; widening comes first so that the product
  // is made in 64 bits.
  status->ullTotalPhys = std::uint64_t{system.totalram} * system.mem_unit;
  return TRUE;
}

// A pseudo-handle that needs no closing. The two calls below accept no other value.
HANDLE GetCurrentProcess() { return reinterpret_cast<HANDLE>(-1); }

BOOL GetProcessTimes(HANDLE process, FILETIME* creation, FILETIME* exit, FILETIME* kernel, FILETIME* user) {
  if (process != GetCurrentProcess()) return Fail(ERROR_INVALID_HANDLE);
  rusage usage = {};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return FailFromErrno();
  *creation = *exit = {};
  *kernel = SpanToFileTime(usage.ru_stime.tv_sec, usage.ru_stime.tv_usec * 1000);
  *user = SpanToFileTime(usage.ru_utime.tv_sec, usage.ru_utime.tv_usec * 1000);
  return TRUE;
}

BOOL K32GetProcessMemoryInfo(HANDLE process, PROCESS_MEMORY_COUNTERS* counters, DWORD size) {
  if (process != GetCurrentProcess()) return Fail(ERROR_INVALID_HANDLE);
  if (size < sizeof *counters) return Fail(ERROR_INSUFFICIENT_BUFFER);
  SIZE_T resident_pages = 0;
  // The first number, the total size, is skipped and does not count as a conversion, so success is
  // 1. The second is the resident size in pages.
  if (std::sscanf(FirstLine("/proc/self/statm").c_str(), "%*u %zu", &resident_pages) != 1) {
    return Fail(ERROR_GEN_FAILURE);
  }
  counters->WorkingSetSize = resident_pages * getpagesize();
  return TRUE;
}
