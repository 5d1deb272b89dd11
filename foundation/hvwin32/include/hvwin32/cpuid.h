// The processor's names and instruction-set extensions, from one survey. Thread-safe.
#pragma once

#include "hvwin32/export.h"

namespace halvo::win32::cpuid {

/// Never null; the texts belong to the library. The brand is empty on a processor that has none.
HVWIN32_API const char* Vendor();
HVWIN32_API const char* Brand();

HVWIN32_API bool SSE3();
HVWIN32_API bool PCLMULQDQ();
HVWIN32_API bool MONITOR();
HVWIN32_API bool SSSE3();
HVWIN32_API bool FMA();
HVWIN32_API bool CMPXCHG16B();
HVWIN32_API bool SSE41();
HVWIN32_API bool SSE42();
HVWIN32_API bool MOVBE();
HVWIN32_API bool POPCNT();
HVWIN32_API bool AES();
HVWIN32_API bool XSAVE();
HVWIN32_API bool OSXSAVE();
HVWIN32_API bool AVX();
HVWIN32_API bool F16C();
HVWIN32_API bool RDRAND();
HVWIN32_API bool MSR();
HVWIN32_API bool CX8();
HVWIN32_API bool SEP();
HVWIN32_API bool CMOV();
HVWIN32_API bool CLFSH();
HVWIN32_API bool MMX();
HVWIN32_API bool FXSR();
HVWIN32_API bool SSE();
HVWIN32_API bool SSE2();
HVWIN32_API bool FSGSBASE();
HVWIN32_API bool BMI1();
HVWIN32_API bool HLE();  ///< On Intel processors only.
HVWIN32_API bool AVX2();
HVWIN32_API bool BMI2();
HVWIN32_API bool ERMS();
HVWIN32_API bool INVPCID();
HVWIN32_API bool RTM();  ///< On Intel processors only.
HVWIN32_API bool AVX512F();
HVWIN32_API bool RDSEED();
HVWIN32_API bool ADX();
HVWIN32_API bool AVX512PF();
HVWIN32_API bool AVX512ER();
HVWIN32_API bool AVX512CD();
HVWIN32_API bool SHA();
HVWIN32_API bool PREFETCHWT1();
HVWIN32_API bool LAHF();
HVWIN32_API bool LZCNT();      ///< On Intel processors only.
HVWIN32_API bool ABM();        ///< On AMD processors only.
HVWIN32_API bool SSE4a();      ///< On AMD processors only.
HVWIN32_API bool XOP();        ///< On AMD processors only.
HVWIN32_API bool TBM();        ///< On AMD processors only.
HVWIN32_API bool SYSCALL();    ///< On Intel processors only.
HVWIN32_API bool MMXEXT();     ///< On AMD processors only.
HVWIN32_API bool RDTSCP();     ///< On Intel processors only.
HVWIN32_API bool _3DNOWEXT();  ///< On AMD processors only.
HVWIN32_API bool _3DNOW();     ///< On AMD processors only.

}  // namespace halvo::win32::cpuid
