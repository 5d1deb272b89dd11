// Pixel formats of device contexts, and OpenGL rendering contexts on them, built on GLX. Thread-safe.
//
// A device context's pixel formats are the display's double- and single-buffered RGBA configurations that can draw to a
// window, numbered from 1. Setting one on a window gives its client area a drawing surface of that format; like on
// Windows, a window takes one format for good. A rendering context is current on at most one thread.
#pragma once

#include "platform/window.h"

using HGLRC = struct GLRenderingContextHandle*;
using PROC = void (*)();

struct PIXELFORMATDESCRIPTOR {
  WORD nSize;
  WORD nVersion;
  DWORD dwFlags;
  BYTE iPixelType;
  BYTE cColorBits;
  BYTE cRedBits, cRedShift, cGreenBits, cGreenShift, cBlueBits, cBlueShift, cAlphaBits, cAlphaShift;
  BYTE cAccumBits, cAccumRedBits, cAccumGreenBits, cAccumBlueBits, cAccumAlphaBits;
  BYTE cDepthBits;
  BYTE cStencilBits;
  BYTE cAuxBuffers;
  BYTE iLayerType;
  BYTE bReserved;
  DWORD dwLayerMask, dwVisibleMask, dwDamageMask;
};

inline constexpr DWORD PFD_DOUBLEBUFFER = 0x01;
inline constexpr DWORD PFD_DRAW_TO_WINDOW = 0x04;
inline constexpr DWORD PFD_SUPPORT_OPENGL = 0x20;
inline constexpr BYTE PFD_TYPE_RGBA = 0;

inline constexpr UINT WGL_SWAP_MAIN_PLANE = 1;

inline constexpr DWORD ERROR_INVALID_PIXEL_FORMAT = 2000;
inline constexpr DWORD ERROR_BUSY = 170;  ///< The rendering context is current on another thread.

/// The closest format: the right buffering, at least the depth, stencil and alpha bits asked for where one has them,
/// then as few samples and as little beyond the request as possible. 0 when none fits.
PLATFORM_API int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* descriptor);
/// Gives the number of formats, and fills the descriptor of `format` when there is room for it.
PLATFORM_API int DescribePixelFormat(HDC dc, int format, UINT size, PIXELFORMATDESCRIPTOR* descriptor);
/// Fails on a window that has another format already.
PLATFORM_API BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* descriptor);

/// A compatibility-profile context of the device context's pixel format.
PLATFORM_API HGLRC wglCreateContext(HDC dc);
/// Releases it first on a thread where it is current.
PLATFORM_API BOOL wglDeleteContext(HGLRC context);
/// A null context releases the calling thread's. Fails with ERROR_BUSY for a context current on another thread.
PLATFORM_API BOOL wglMakeCurrent(HDC dc, HGLRC context);
PLATFORM_API HGLRC wglGetCurrentContext();
/// Makes `second` share the objects of `first`. `second` must not have made any objects of its own yet.
PLATFORM_API BOOL wglShareLists(HGLRC first, HGLRC second);
PLATFORM_API BOOL wglSwapLayerBuffers(HDC dc, UINT planes);
/// The WGL extension functions that this layer offers ("wglCreateContextAttribsARB", "wglChoosePixelFormatARB",
/// "wglGetExtensionsStringARB", and the swap-interval pair where the display can change it; null for other "wgl"
/// names); for any other name, what the GL library gives, which may be an address for a name that no driver has.
PLATFORM_API PROC wglGetProcAddress(const char* name);
