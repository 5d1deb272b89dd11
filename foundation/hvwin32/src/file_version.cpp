/*
 * Reads texts and version numbers from a Windows version resource. Open copies the whole resource
 * into the object and remembers its first translation; the queries then look values up in that
 * copy. Results are copied out, so none of them points into the block or depends on it after
 * Close.
 */
#include "hvwin32/file_version.h"

#include <cstdio>
#include <optional>

#include "bytes/bytes.h"
#include "transcode/transcode.h"

namespace halvo::win32 {
namespace {

struct Translation {
  WORD language, code_page;
};

// Checks the size before loading, so a record shorter than its type gives nullopt instead of a
// read past its end.
template <class Record>
std::optional<Record> QueryRecord(const std::vector<std::byte>& block, const wchar_t* path) {
  void* value = nullptr;
  UINT size = 0;
  if (block.empty() || !VerQueryValueW(block.data(), path, &value, &size) || size < sizeof(Record)) return std::nullopt;
  return bytes::Load<Record>(value);
}

std::wstring StringTablePath(DWORD translation) {
  // The longest result has 25 characters and a zero. Translation 0x040904B0 gives
  // "\StringFileInfo\040904b0\", to which QueryValue appends the name.
  char path[32];
  std::snprintf(path, sizeof path, "\\StringFileInfo\\%08x\\", translation);
  return transcode::ToUtf16(path);
}

std::wstring FormatVersion(DWORD high, DWORD low) {
  // Four numbers of up to five digits and three separators need 27 bytes with the zero. High
  // 0x00010002 and low 0x00030004 give "1, 2, 3, 4".
  char text[32];
  std::snprintf(text, sizeof text, "%u, %u, %u, %u", HIWORD(high), LOWORD(high), HIWORD(low), LOWORD(low));
  return transcode::ToUtf16(text);
}

}  // namespace

int FileVersion::Open(const wchar_t* path) {
  // Closing first, and storing the block only after both lookups succeed, means that a failed Open
  // leaves nothing open.
  Close();
  const DWORD size = GetFileVersionInfoSizeW(path, nullptr);
  std::vector<std::byte> block(size);
  if (size == 0 || !GetFileVersionInfoW(path, 0, size, block.data())) return 0;

  const auto first = QueryRecord<Translation>(block, L"\\VarFileInfo\\Translation");
  if (!first) return 0;
  block_ = std::move(block);
  translation_ = DWORD{first->language} << 16 | first->code_page;
  return 1;
}

void FileVersion::Close() { *this = {}; }

std::wstring FileVersion::QueryValue(const wchar_t* name, DWORD translation) const {
  if (block_.empty()) return {};
  const std::wstring path = StringTablePath(translation != 0 ? translation : translation_) + name;
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block_.data(), path.c_str(), &value, &length)) return {};

  // A value that is not marked as text has its length in bytes, which may reach past the block when taken as units.
  const auto* units = static_cast<const std::byte*>(value);
  // Counts whole units from the value to the end of the block; an odd last byte is dropped.
  const std::size_t units_left = (block_.data() + block_.size() - units) / sizeof(char16_t);
  std::wstring text;
  for (std::size_t i = 0; i < length && i < units_left; ++i) {
    const auto unit = bytes::Load<char16_t>(units + i * sizeof(char16_t));
    if (unit == 0) break;
    text += unit;
  }
  return text;
}

int FileVersion::GetFixedInfo(VS_FIXEDFILEINFO& out) const {
  const auto info = QueryRecord<VS_FIXEDFILEINFO>(block_, L"\\");
  if (info) out = *info;
  return info ? 1 : 0;
}

std::wstring FileVersion::GetFixedFileVersion() const {
  // Left uninitialised, and read only when GetFixedInfo gives 1 and has filled it.
  VS_FIXEDFILEINFO info;
  return GetFixedInfo(info) ? FormatVersion(info.dwFileVersionMS, info.dwFileVersionLS) : L"";
}

std::wstring FileVersion::GetFixedProductVersion() const {
  VS_FIXEDFILEINFO info;
  return GetFixedInfo(info) ? FormatVersion(info.dwProductVersionMS, info.dwProductVersionLS) : L"";
}

}  // namespace halvo::win32
