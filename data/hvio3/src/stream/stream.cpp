#include "hvio3/stream.h"

namespace halvo::hvio3 {

Stream::~Stream() = default;

}  // namespace halvo::hvio3
