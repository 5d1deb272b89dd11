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
#include <string>
#include <string_view>

namespace halvo::testkit {

/// Writes the input to a file called `name` in a folder that lasts as long as the process, and gives its host path,
/// for readers that take only a path. Each call replaces the file. Throws when it cannot write.
std::string FuzzInputFile(std::string_view name, std::string_view input);

}  // namespace halvo::testkit

#define HALVO_FUZZ_TARGET(input)                                                      \
  static void HalvoFuzzTarget(std::string_view input);                                \
  extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { \
    HalvoFuzzTarget({reinterpret_cast<const char*>(data), size});                     \
    return 0;                                                                         \
  }                                                                                   \
  static void HalvoFuzzTarget(std::string_view input)
