// The most heap that a call holds at once, for the tests that check what a reader allocates.
#pragma once

#include <cstdint>
#include <functional>

namespace halvo::image::fixtures {

/// The most bytes of heap in use at once while `work` runs, beyond those in use before it. The whole process counts,
/// so no other thread should allocate meanwhile. Memory that is asked for and never touched counts in full.
std::uint64_t PeakHeapBytes(const std::function<void()>& work);

}  // namespace halvo::image::fixtures
