// Translations between descriptors and the format codes of graphics interfaces.
//
// A lookup matches the whole descriptor, flags included, and gives `kNoFormat` or the code 0 when it finds nothing.
// Every function may be called from any thread.
#pragma once

#include <cstdint>

#include "hvimage/pixel_format.h"

namespace halvo::image {

/// Values of Direct3D 9's enumeration, and four-character codes. DXT1_A1 goes out as "DXT1".
HVIMAGE_API PixelFormatDescriptor FromDX9Format(std::uint32_t code);
HVIMAGE_API std::uint32_t ToDX9Format(PixelFormatDescriptor format);

/// The engine's own texture codes.
HVIMAGE_API PixelFormatDescriptor FromHalvoFormat(std::uint32_t code);
HVIMAGE_API std::uint32_t ToHalvoFormat(PixelFormatDescriptor format);

/// ETC1 goes out as ETC2_RGB8, which can read it.
HVIMAGE_API PixelFormatDescriptor FromMETALFormat(std::uint32_t code);
HVIMAGE_API std::uint32_t ToMETALFormat(PixelFormatDescriptor format);

/// ETC1 goes out as ETC2_RGB8 here too. The formats A8B8G8R8_*_PACK32 come in as their R8G8B8A8 twins.
HVIMAGE_API PixelFormatDescriptor FromVulkanFormat(std::uint32_t code);
HVIMAGE_API std::uint32_t ToVulkanFormat(PixelFormatDescriptor format);

/// OpenGL's compressed internal formats.
HVIMAGE_API PixelFormatDescriptor FromGLCompressedFormat(std::uint32_t code);
HVIMAGE_API std::uint32_t ToGLCompressedFormat(PixelFormatDescriptor format);

/// OpenGL's pairs of format and type. The two directions are not inverse: each knows pairs that the other does not.
HVIMAGE_API PixelFormatDescriptor FromGLFormat(std::uint32_t gl_format, std::uint32_t gl_type);
/// Ignores the sRGB flag. False, with both outputs unchanged, when there is no pair.
HVIMAGE_API bool ToGLFormat(PixelFormatDescriptor format, std::uint32_t& gl_format, std::uint32_t& gl_type);

/// Whether `ToGLFormat` gives GL_HALF_FLOAT_OES in place of GL_HALF_FLOAT, for the whole process. It starts off.
HVIMAGE_API void SetGLHalfOES(bool oes);

}  // namespace halvo::image
