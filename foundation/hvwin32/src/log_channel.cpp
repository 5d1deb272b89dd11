/*
 * Holds the channel number, initially zero, that the log calls pass.
 */
#include "hvwin32/log_channel.h"

namespace halvo::win32 {

unsigned LogChannel = 0;

}  // namespace halvo::win32
