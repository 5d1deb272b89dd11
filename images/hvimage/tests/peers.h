/*
 * Runs a Python script on a store's pixels, passed without row padding in a temporary file, and
 * takes what it prints as text or as raw bytes, which can then be compared with the project's own
 * result byte by byte.
 */
#pragma once

#include <algorithm>
#include <cstdlib>

#include "pixels.h"
#include "testkit/files.h"
#include "testkit/process.h"

namespace halvo::image::fixtures {

/// What peers.py prints for a job on the store's pixels.
inline std::string AskPeer(const std::string& action, const Store& input, const std::string& job,
                           const std::vector<std::string>& arguments) {
  const testkit::TempDir directory;
  const Bytes pixels = PixelsOf(input);
  std::vector<std::string> command = {HALVO_TESTS_DIR "/peers.py",
                                      action,
                                      directory.Write("input", std::string(pixels.begin(), pixels.end())),
                                      job,
                                      std::to_string(input->Width()),
                                      std::to_string(input->Height())};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return testkit::OutputOf(testkit::Python(command));
}

inline Bytes PeerPixels(const Store& input, const std::string& job, const std::vector<std::string>& arguments) {
  const std::string output = AskPeer("run", input, job, arguments);
  return Bytes(output.begin(), output.end());
}

/// More than any byte can differ when the sizes do.
inline int LargestDifference(const Bytes& ours, const Bytes& theirs) {
  // Empty input counts as a mismatch too, so two results that both failed cannot pass as equal.
  if (ours.empty() || ours.size() != theirs.size()) return 256;
  int largest = 0;
  // Bytes widen to int before the subtraction, so 3 - 250 is -247 and counts as 247.
  for (std::size_t i = 0; i < ours.size(); ++i) largest = std::max(largest, std::abs(ours[i] - theirs[i]));
  return largest;
}

}  // namespace halvo::image::fixtures
