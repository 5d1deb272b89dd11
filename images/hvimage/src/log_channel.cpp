/*
 * Holds a mutable global number that is 0 until something assigns it.
 */
#include "hvimage/log_channel.h"

namespace halvo::image {

unsigned LogChannel = 0;

}  // namespace halvo::image
