#include "hvgl/log_channel.h"

namespace halvo::gl {

unsigned LogChannel = 0;

}  // namespace halvo::gl
