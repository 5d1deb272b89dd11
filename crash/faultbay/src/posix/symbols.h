#pragma once

#include <cstdint>

#include "safe_text.h"

namespace halvo::crash {

/// "function (library+0x1f00)", with the name as c++filt takes it and the offset as addr2line does, both escaped as
/// report.txt escapes outside texts. Unlike dladdr it
/// takes no lock, so a signal handler may call it, and it knows static functions.
SafeText DescribeCode(std::uintptr_t address);

}  // namespace halvo::crash
