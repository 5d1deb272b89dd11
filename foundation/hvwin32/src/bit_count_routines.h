#pragma once

namespace halvo::win32 {

/// Points `BitCount` at the processor's instruction, or at the portable routines when it has none.
void ChooseBitCountRoutines();

}  // namespace halvo::win32
