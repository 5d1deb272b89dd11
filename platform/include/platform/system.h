// Facts about the machine, and this process's share of it. Thread-safe. A call that gives a BOOL fails, also for a
// record of the wrong size, with FALSE and the last error set.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/time.h"
#include "platform/types.h"

struct SYSTEM_INFO {
  DWORD dwNumberOfProcessors;
};

struct OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize, dwMajorVersion, dwMinorVersion, dwBuildNumber;
};

struct MEMORYSTATUSEX {
  DWORD dwLength;
  std::uint64_t ullTotalPhys;
};

struct PROCESS_MEMORY_COUNTERS {
  SIZE_T WorkingSetSize;
};

PLATFORM_API void GetSystemInfo(SYSTEM_INFO* info);

/// The three numbers of the kernel's release.
PLATFORM_API BOOL GetVersionExA(OSVERSIONINFOA* info);

PLATFORM_API BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* status);

/// The one process handle that the two calls below take. It needs no closing.
PLATFORM_API HANDLE GetCurrentProcess();

/// Fills the kernel and user times; the moments of creation and exit come out as 0.
PLATFORM_API BOOL GetProcessTimes(HANDLE process, FILETIME* creation, FILETIME* exit, FILETIME* kernel, FILETIME* user);

PLATFORM_API BOOL K32GetProcessMemoryInfo(HANDLE process, PROCESS_MEMORY_COUNTERS* counters, DWORD size);

namespace halvo::platform {

/// What Windows keeps in the registry about the first processor.
struct ProcessorDescription {
  std::string name;
  DWORD megahertz = 0;
};

/// Nothing when the system does not say.
PLATFORM_API std::optional<ProcessorDescription> DescribeProcessor();

/// The names of the display adapters, the primary one first. A machine without a screen may have none.
PLATFORM_API std::vector<std::string> DisplayAdapters();

/// Asks for the machine's large pages under the whole pages of a block that is about to be written through, such as a
/// decoded picture: each first touch of a page costs a fault, and a large page takes hundreds of small ones' faults. A
/// hint, which may do nothing; the memory stays the caller's, and is freed as before.
PLATFORM_API void PreferLargePages(void* start, std::size_t size);

/// Memory of a mapping of its own, on whole large pages, for a block that is about to be written through. Unlike a
/// block of the heap, whose advice would stay on that stretch of the heap once the block is freed, it leaves no trace
/// on how other memory is served: it is given back whole at destruction. Uninitialised as far as the caller knows;
/// empty (`Data` null) when the memory cannot be had, and once moved from. Not copyable; one object is not
/// thread-safe.
class PLATFORM_API LargePageBlock {
 public:
  explicit LargePageBlock(std::size_t size);
  ~LargePageBlock();
  LargePageBlock(LargePageBlock&& other) noexcept;
  LargePageBlock& operator=(LargePageBlock&& other) noexcept;

  std::byte* Data() const { return start_; }
  std::size_t Size() const { return size_; }

 private:
  std::byte* start_ = nullptr;
  std::size_t size_ = 0;  ///< Whole large pages.
};

}  // namespace halvo::platform
