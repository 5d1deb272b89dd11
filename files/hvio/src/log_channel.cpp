#include "hvio/log_channel.h"

namespace halvo::io {

unsigned LogChannel = 0;

}  // namespace halvo::io
