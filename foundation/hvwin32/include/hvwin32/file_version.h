#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "hvwin32/export.h"
#include "platform/version.h"

namespace halvo::win32 {

/// Reads the version resource of a Windows program or library, from a copy of its own. Not thread-safe.
///
/// Every text is empty while nothing is open, and for a value that the resource lacks.
class HVWIN32_API FileVersion {
 public:
  /// Gives 1, or 0 with nothing open when the file has no resource or the resource no translation table.
  int Open(const wchar_t* path);
  void Close();

  /// A translation has the language in its high 16 bits and the code page in its low; 0 means the file's first.
  std::wstring QueryValue(const wchar_t* name, DWORD translation = 0) const;

  std::wstring GetCompanyName() const { return QueryValue(L"CompanyName"); }
  std::wstring GetFileDescription() const { return QueryValue(L"FileDescription"); }
  std::wstring GetFileVersion() const { return QueryValue(L"FileVersion"); }
  std::wstring GetInternalName() const { return QueryValue(L"InternalName"); }
  std::wstring GetLegalCopyright() const { return QueryValue(L"LegalCopyright"); }
  std::wstring GetOriginalFilename() const { return QueryValue(L"OriginalFilename"); }
  std::wstring GetProductName() const { return QueryValue(L"ProductName"); }
  std::wstring GetProductVersion() const { return QueryValue(L"ProductVersion"); }

  /// Gives 1, or 0 with `out` untouched.
  int GetFixedInfo(VS_FIXEDFILEINFO& out) const;

  /// In the form "1, 2, 3, 4".
  std::wstring GetFixedFileVersion() const;
  std::wstring GetFixedProductVersion() const;

 private:
  std::vector<std::byte> block_;
  DWORD translation_ = 0;
};

}  // namespace halvo::win32
