// The version resource of a Windows program or library (a PE file). An ELF file has none. Thread-safe; a call that
// fails gives 0 or FALSE and sets the last error.
#pragma once

#include "platform/types.h"

struct VS_FIXEDFILEINFO {
  DWORD dwSignature, dwStrucVersion;
  DWORD dwFileVersionMS, dwFileVersionLS, dwProductVersionMS, dwProductVersionLS;
  DWORD dwFileFlagsMask, dwFileFlags, dwFileOS, dwFileType, dwFileSubtype, dwFileDateMS, dwFileDateLS;
};

inline constexpr DWORD ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;

/// The size of the resource in bytes; 0 when the file has none or is malformed.
PLATFORM_API DWORD GetFileVersionInfoSizeW(const wchar_t* path, DWORD* unused);

PLATFORM_API BOOL GetFileVersionInfoW(const wchar_t* path, DWORD unused, DWORD capacity, void* block);

/// Finds a value such as "\VarFileInfo\Translation" in a block that `GetFileVersionInfoW` filled; "\" is the fixed
/// record. The value points into the block. The length of a text counts its 16-bit units, any other length bytes.
PLATFORM_API BOOL VerQueryValueW(const void* block, const wchar_t* path, void** value, UINT* length);
