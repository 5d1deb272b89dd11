// Facts about the machine. Each instance is made on first use and lives until the process ends, and any thread may read
// it. A fact that the system does not give reads as 0 or empty.
#pragma once

#include <cstdint>
#include <string>

#include "hvfoundation/encoding.h"
#include "hvfoundation/export.h"
#include "hvfoundation/version.h"

namespace halvo::foundation {

enum class Endian : std::int32_t { Little = 0, Big = 1 };
enum class OSIdentifier : std::int32_t { Windows = 0 };
enum class AddressMode : std::int32_t { Bits64 = 1 };
enum class Architecture : std::int32_t { X64 = 4 };

class HVFOUNDATION_API CPUInfo {
 public:
  static const CPUInfo& Instance();

  /// Logical processors.
  std::uint32_t GetCoreCount() const { return core_count_; }
  Endian GetEndian() const { return endian_; }
  /// In megahertz; 0 when the system does not say.
  float GetSpeed() const { return speed_; }
  /// Empty when the system does not say.
  const std::string& GetName() const { return name_; }

 private:
  CPUInfo();
  static Endian CheckEndianMode();

  std::uint32_t core_count_;
  Endian endian_;
  float speed_ = 0;
  std::string name_;
};

/// The name is that of the interface that the engine is written against; the version is the running kernel's.
class HVFOUNDATION_API OSInfo {
 public:
  static const OSInfo& Instance();

  OSIdentifier GetIdentifier() const { return identifier_; }
  const Version& GetVersion() const { return version_; }
  const std::string& GetName() const { return name_; }

 private:
  OSInfo();

  OSIdentifier identifier_ = OSIdentifier::Windows;
  Version version_;
  std::string name_ = "Windows";
};

class HVFOUNDATION_API System {
 public:
  static const System& Instance();

  AddressMode GetAddressMode() const { return address_mode_; }
  Architecture GetArchitecture() const { return architecture_; }
  Encoding GetEncoding() const { return Encoding::UTF8; }

  /// The percentage of the whole machine that this process has used since the previous call, plus 0.5 for rounding.
  /// Gives -1 on the first call and whenever there is no figure. One thread at a time.
  float GetCpuUsage() const;
  /// This process's working set in bytes; 0 when it cannot be read.
  std::uint64_t GetMemoryUsed() const;
  /// The machine's physical memory in mebibytes.
  std::uint32_t GetTotalMemory() const;

  /// Always empty.
  const std::string& GetDeviceManufacturer() const;
  /// The primary display adapter's name; empty while there is none. One thread at a time. The text lives until the
  /// process ends, and does not change once it is set.
  const std::string& GetDeviceModel() const;

 private:
  System() = default;

  AddressMode address_mode_ = AddressMode::Bits64;
  Architecture architecture_ = Architecture::X64;
};

}  // namespace halvo::foundation
