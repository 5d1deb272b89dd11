// The basic types of the Windows interface, in the widths that they have there.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/export.h"

using BOOL = std::int32_t;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using LONG = std::int32_t;
using SIZE_T = std::size_t;
using LPARAM = std::intptr_t;

using HANDLE = void*;
using HINSTANCE = struct InstanceHandle*;
using HMODULE = HINSTANCE;
using HWND = struct WindowHandle*;

union LARGE_INTEGER {
  std::int64_t QuadPart;
};

// Macros, because libjpeg and other C libraries test for them.
#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

inline constexpr DWORD MAX_PATH = 260;

constexpr WORD LOWORD(std::uint64_t value) { return static_cast<WORD>(value); }
constexpr WORD HIWORD(std::uint64_t value) { return static_cast<WORD>(value >> 16); }
