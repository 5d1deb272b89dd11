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

// The attributes of WGL_ARB_create_context, which GLX_ARB_create_context shares.
inline constexpr int WGL_CONTEXT_MAJOR_VERSION_ARB = 0x2091;
inline constexpr int WGL_CONTEXT_MINOR_VERSION_ARB = 0x2092;
inline constexpr int WGL_CONTEXT_FLAGS_ARB = 0x2094;
inline constexpr int WGL_CONTEXT_PROFILE_MASK_ARB = 0x9126;
inline constexpr int WGL_CONTEXT_CORE_PROFILE_BIT_ARB = 1;
inline constexpr int WGL_CONTEXT_DEBUG_BIT_ARB = 1;
inline constexpr int WGL_CONTEXT_COMPATIBILITY_PROFILE_BIT_ARB = 2;

// The attributes of WGL_ARB_pixel_format that wglChoosePixelFormatARB knows, and their values.
inline constexpr int WGL_DRAW_TO_WINDOW_ARB = 0x2001;
inline constexpr int WGL_ACCELERATION_ARB = 0x2003;
inline constexpr int WGL_SUPPORT_OPENGL_ARB = 0x2010;
inline constexpr int WGL_DOUBLE_BUFFER_ARB = 0x2011;
inline constexpr int WGL_PIXEL_TYPE_ARB = 0x2013;
inline constexpr int WGL_COLOR_BITS_ARB = 0x2014;
inline constexpr int WGL_ALPHA_BITS_ARB = 0x201B;
inline constexpr int WGL_DEPTH_BITS_ARB = 0x2022;
inline constexpr int WGL_STENCIL_BITS_ARB = 0x2023;
inline constexpr int WGL_FULL_ACCELERATION_ARB = 0x2027;
inline constexpr int WGL_TYPE_RGBA_ARB = 0x202B;
inline constexpr int WGL_SAMPLE_BUFFERS_ARB = 0x2041;
inline constexpr int WGL_SAMPLES_ARB = 0x2042;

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

namespace halvo::platform {

/// Asks which GL context is current on the calling thread, whichever interface made it current (WGL, EGL or the
/// display's own), at the cost of a plain call: equal answers mean the same context.
using GLContextKey = const void* (*)();
/// The driver's own answer where its dispatch library offers one, null otherwise (then ask WGL or EGL). Valid while
/// the driver stays loaded, which is until the process ends. Any thread.
PLATFORM_API GLContextKey CurrentGLContextKey();

}  // namespace halvo::platform
