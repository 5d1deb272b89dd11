#include "hvml/log_channel.h"

namespace halvo::xml {

unsigned LogChannel = 0;

}  // namespace halvo::xml
