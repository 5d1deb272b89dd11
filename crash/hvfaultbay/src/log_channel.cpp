/*
 * Starts the channel number at 0, which stands until InitPyHVFaultBay registers a channel.
 */
#include "hvfaultbay/log_channel.h"

namespace halvo::faultbay {

unsigned LogChannel = 0;

}  // namespace halvo::faultbay
