#pragma once

#include <cstddef>

#include "benchkit/bench.h"

namespace halvo::image {

/// All that `work` asks of operator new, whether or not it keeps it.
std::size_t BytesAllocatedBy(const benchkit::Work& work);

}  // namespace halvo::image
