// The one entry of every fuzz target: a file a format, whose body takes the fuzzer's bytes as `input`.
//
//   HALVO_FUZZ_TARGET(input) {
//     Parser parser;
//     if (parser.Load(input.data(), input.size())) parser.Walk();
//   }
//
// `input` is a std::string_view. The body gives nothing back: a fault shows as a crash, an abort or a sanitizer's
// report. A body runs on the fuzzer's one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace halvo::testkit {

/// Writes the input to a file called `name` in a folder that lasts as long as the process, and gives its host path,
/// for readers that take only a path. Each call replaces the file. Throws when it cannot write.
std::string FuzzInputFile(std::string_view name, std::string_view input);

/// Whether this build can measure the heap: it counts through the sanitizer's allocator, which the fuzz targets
/// are built with.
bool HeapIsMeasured();

/// The most bytes of heap in use at once while `work` runs, beyond those in use before it, on every thread; 0 where
/// the heap is not measured. Memory that is asked for and never touched counts in full.
std::uint64_t PeakHeapBytes(const std::function<void()>& work);

/// Runs `work`, and aborts with both figures and `what` when the heap that it holds at once passes `bound` bytes: the
/// check of a parser's stated bound for one input, tighter than a fuzzer's flat limit on any one allocation.
void CheckPeakHeap(std::uint64_t bound, std::string_view what, const std::function<void()>& work);

}  // namespace halvo::testkit

#define HALVO_FUZZ_TARGET(input)                                                      \
  static void HalvoFuzzTarget(std::string_view input);                                \
  extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { \
    HalvoFuzzTarget({reinterpret_cast<const char*>(data), size});                     \
    return 0;                                                                         \
  }                                                                                   \
  static void HalvoFuzzTarget(std::string_view input)
