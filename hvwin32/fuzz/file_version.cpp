/*
 * Writes each input to the same file, opens that and asks for all three version details, even when
 * opening failed.
 */
#include "hvwin32/file_version.h"

#include "testkit/files.h"

extern "C" int LLVMFuzzerTestOneInput(const char* data, std::size_t size) {
  static const halvo::testkit::TempDir dir;
  const std::string path = dir.Write("input.dll", {data, size});

  halvo::win32::FileVersion version;
  version.Open(std::wstring(path.begin(), path.end()).c_str());
  version.GetCompanyName();
  version.GetOriginalFilename();
  version.GetFixedFileVersion();
  return 0;
}
