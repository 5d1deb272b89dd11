/*
 * Asks the processor once, through the CPUID instruction, for its vendor, brand and feature words,
 * and answers every later question from that record. Survey fills the record and Cpu keeps it in a
 * function-local static, which C++ initialises exactly once even when several threads arrive
 * together. The feature functions then test a single bit of a saved register, some of them only
 * for one vendor.
 */
#include "hvwin32/cpuid.h"

#include <cpuid.h>

#include <cstdint>
#include <cstring>
#include <string_view>

namespace halvo::win32::cpuid {
namespace {

// Querying this leaf gives the number of the highest extended leaf in eax.
constexpr std::uint32_t kHighestExtendedLeaf = 0x8000'0000;
constexpr std::uint32_t kExtendedFeatureLeaf = 0x8000'0001;
constexpr std::uint32_t kFirstBrandLeaf = 0x8000'0002;

// The order of the members matters: Survey copies whole leaves as brand text, which runs through
// eax, ebx, ecx and edx.
struct Leaf {
  std::uint32_t eax, ebx, ecx, edx;
};

struct Processor {
  // Three registers of four characters each and a terminating zero, 13 bytes; the brand below
  // takes three leaves of 16 and a zero, 49 bytes.
  char vendor[3 * sizeof(std::uint32_t) + 1];
  char brand[3 * sizeof(Leaf) + 1];
  bool is_intel, is_amd;
  Leaf leaf1, leaf7, extended;
};

/// All zero for a leaf above the processor's highest.
Leaf Query(std::uint32_t number) {
  // The zeros must be set first, because the query leaves the registers' variables untouched when
  // the leaf is not supported.
  Leaf leaf = {};
  __get_cpuid_count(number, 0, &leaf.eax, &leaf.ebx, &leaf.ecx, &leaf.edx);
  return leaf;
}

Processor Survey() {
  // Zeroing the record also supplies the terminators of both texts, since the copies below fill
  // all but the last byte.
  Processor processor = {};
  const Leaf first = Query(0);
  // The vendor text is not in register order: "GenuineIntel" arrives as "Genu" in ebx, "ineI" in
  // edx and "ntel" in ecx.
  const std::uint32_t vendor[] = {first.ebx, first.edx, first.ecx};
  std::memcpy(processor.vendor, vendor, sizeof vendor);
  processor.is_intel = processor.vendor == std::string_view("GenuineIntel");
  processor.is_amd = processor.vendor == std::string_view("AuthenticAMD");

  // A processor that has only some of the brand leaves has no brand.
  if (Query(kHighestExtendedLeaf).eax >= kFirstBrandLeaf + 2) {
    const Leaf brand[] = {Query(kFirstBrandLeaf), Query(kFirstBrandLeaf + 1), Query(kFirstBrandLeaf + 2)};
    std::memcpy(processor.brand, brand, sizeof brand);
  }

  // No check of the highest leaf is needed here: a missing leaf comes back as zeros, so its
  // features read as absent.
  processor.leaf1 = Query(1);
  processor.leaf7 = Query(7);
  processor.extended = Query(kExtendedFeatureLeaf);
  return processor;
}

/// Surveyed on first use rather than at load: in a virtual machine each query leaves the guest.
const Processor& Cpu() {
  static const Processor processor = Survey();
  return processor;
}

// The index runs from 0 to 31. For example, 0x00800000 with index 23 shifts down to 1 and gives
// true.
bool Bit(std::uint32_t word, int index) { return (word >> index & 1) != 0; }

}  // namespace

const char* Vendor() { return Cpu().vendor; }
const char* Brand() { return Cpu().brand; }

bool SSE3() { return Bit(Cpu().leaf1.ecx, 0); }
bool PCLMULQDQ() { return Bit(Cpu().leaf1.ecx, 1); }
bool MONITOR() { return Bit(Cpu().leaf1.ecx, 3); }
bool SSSE3() { return Bit(Cpu().leaf1.ecx, 9); }
bool FMA() { return Bit(Cpu().leaf1.ecx, 12); }
bool CMPXCHG16B() { return Bit(Cpu().leaf1.ecx, 13); }
bool SSE41() { return Bit(Cpu().leaf1.ecx, 19); }
bool SSE42() { return Bit(Cpu().leaf1.ecx, 20); }
bool MOVBE() { return Bit(Cpu().leaf1.ecx, 22); }
// ChooseBitCountRoutines depends on this bit before it selects the hardware routines.
bool POPCNT() { return Bit(Cpu().leaf1.ecx, 23); }
bool AES() { return Bit(Cpu().leaf1.ecx, 25); }
bool XSAVE() { return Bit(Cpu().leaf1.ecx, 26); }
bool OSXSAVE() { return Bit(Cpu().leaf1.ecx, 27); }
bool AVX() { return Bit(Cpu().leaf1.ecx, 28); }
bool F16C() { return Bit(Cpu().leaf1.ecx, 29); }
bool RDRAND() { return Bit(Cpu().leaf1.ecx, 30); }

bool MSR() { return Bit(Cpu().leaf1.edx, 5); }
bool CX8() { return Bit(Cpu().leaf1.edx, 8); }
bool SEP() { return Bit(Cpu().leaf1.edx, 11); }
bool CMOV() { return Bit(Cpu().leaf1.edx, 15); }
bool CLFSH() { return Bit(Cpu().leaf1.edx, 19); }
bool MMX() { return Bit(Cpu().leaf1.edx, 23); }
bool FXSR() { return Bit(Cpu().leaf1.edx, 24); }
bool SSE() { return Bit(Cpu().leaf1.edx, 25); }
bool SSE2() { return Bit(Cpu().leaf1.edx, 26); }

bool FSGSBASE() { return Bit(Cpu().leaf7.ebx, 0); }
bool BMI1() { return Bit(Cpu().leaf7.ebx, 3); }
bool HLE() { return Cpu().is_intel && Bit(Cpu().leaf7.ebx, 4); }
bool AVX2() { return Bit(Cpu().leaf7.ebx, 5); }
bool BMI2() { return Bit(Cpu().leaf7.ebx, 8); }
bool ERMS() { return Bit(Cpu().leaf7.ebx, 9); }
bool INVPCID() { return Bit(Cpu().leaf7.ebx, 10); }
bool RTM() { return Cpu().is_intel && Bit(Cpu().leaf7.ebx, 11); }
bool AVX512F() { return Bit(Cpu().leaf7.ebx, 16); }
bool RDSEED() { return Bit(Cpu().leaf7.ebx, 18); }
bool ADX() { return Bit(Cpu().leaf7.ebx, 19); }
bool AVX512PF() { return Bit(Cpu().leaf7.ebx, 26); }
bool AVX512ER() { return Bit(Cpu().leaf7.ebx, 27); }
bool AVX512CD() { return Bit(Cpu().leaf7.ebx, 28); }
bool SHA() { return Bit(Cpu().leaf7.ebx, 29); }

bool PREFETCHWT1() { return Bit(Cpu().leaf7.ecx, 0); }

bool LAHF() { return Bit(Cpu().extended.ecx, 0); }
// LZCNT and ABM read the same bit and differ only in the vendor they require, so at most one of
// them is true.
bool LZCNT() { return Cpu().is_intel && Bit(Cpu().extended.ecx, 5); }
bool ABM() { return Cpu().is_amd && Bit(Cpu().extended.ecx, 5); }
bool SSE4a() { return Cpu().is_amd && Bit(Cpu().extended.ecx, 6); }
bool XOP() { return Cpu().is_amd && Bit(Cpu().extended.ecx, 11); }
bool TBM() { return Cpu().is_amd && Bit(Cpu().extended.ecx, 21); }

bool SYSCALL() { return Cpu().is_intel && Bit(Cpu().extended.edx, 11); }
bool MMXEXT() { return Cpu().is_amd && Bit(Cpu().extended.edx, 22); }
bool RDTSCP() { return Cpu().is_intel && Bit(Cpu().extended.edx, 27); }
bool _3DNOWEXT() { return Cpu().is_amd && Bit(Cpu().extended.edx, 30); }
bool _3DNOW() { return Cpu().is_amd && Bit(Cpu().extended.edx, 31); }

}  // namespace halvo::win32::cpuid
