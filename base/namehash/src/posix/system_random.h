#pragma once

#include <cstddef>

namespace halvo {

/// Fills `size` bytes from the kernel's random source, or else from its device. False when neither gives them.
bool FillFromSystemRandom(void* bytes, std::size_t size);

}  // namespace halvo
