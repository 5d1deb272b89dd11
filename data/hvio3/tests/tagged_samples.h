#pragma once

#include "testkit/files.h"
#include "testkit/process.h"

namespace halvo::hvio3 {

inline void RunTaggedFormats(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), HALVO_TESTS_DIR "/tagged_formats.py");
  testkit::OutputOf(testkit::Python(std::move(arguments)));
}

/// A file with every kind of value, written by tagged_formats.py, and the `TreeText` that it should have.
struct TaggedSample {
  explicit TaggedSample(const std::string& name) {
    RunTaggedFormats({"samples", directory.Path()});
    data = directory.Read(name);
    text = directory.Read(name + ".txt");
  }

  testkit::TempDir directory;
  std::string data;
  std::string text;
};

}  // namespace halvo::hvio3
