/*
 * Opens each fuzz input as a file and runs text and fixed-record queries on it, even when Open
 * fails.
 */
#include "hvwin32/file_version.h"

#include "testkit/fuzz.h"

HALVO_FUZZ_TARGET(input) {
  const std::string path = halvo::testkit::FuzzInputFile("input.dll", input);

  halvo::win32::FileVersion version;
  version.Open(std::wstring(path.begin(), path.end()).c_str());
  version.GetCompanyName();
  version.GetOriginalFilename();
  version.GetFixedFileVersion();
}
