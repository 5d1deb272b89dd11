// The value that names a pixel layout, its unpacked form and its text form. Every function here is pure.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "hvimage/export.h"

namespace halvo::image {

/// A pixel layout in 64 bits. hvimage/format_literal.h spells one in code: "A8R8G8B8"_format.
///
///   bit 0       compressed
///   bit 1       sRGB, "s_" in the text
///   bit 2       unnormalized, "u_" in the text
///   bits 8-15   compressed: the CompressFormat
///   bits 8-63   otherwise: up to four components of 14 bits (type 6, bit count 6, signed "s" 1, float "f" 1)
///
/// Component 0 is named first and is the most significant part of a little-endian pixel: A8R8G8B8 lies B, G, R, A in
/// memory. Pixels of less than a byte fill each byte from its top bit down.
enum class PixelFormatDescriptor : std::uint64_t {};

inline constexpr PixelFormatDescriptor kNoFormat{};

enum class ComponentType : std::int32_t {
  Unknown,
  X,  ///< Ignored bits.
  R,
  G,
  B,
  A,
  D,  ///< Depth.
  S,  ///< Stencil.
  Sat,
  I,
  H,
  C,
  M,
  Y,
  K,
  P,  ///< Palette index.
  L,  ///< Luminance.
  ChromB,
  ChromR,
  E,     ///< Shared exponent.
  IntZ,  ///< The depth of Direct3D 9's INTZ format.
};

enum class CompressFormat : std::int32_t {
  Unknown,
  DXT1,
  DXT1_A1,
  DXT2,
  DXT3,
  DXT4,
  DXT5,
  PVRTC_2bpp_RGB,
  PVRTC_2bpp_RGBA,
  PVRTC_4bpp_RGB,
  PVRTC_4bpp_RGBA,
  PVRTC2_2bpp,
  PVRTC2_4bpp,
  ETC1,
  ETC2_RGB8,
  ETC2_RGBA8,
  ETC2_RGB8A1,
  EAC_R11,
  EAC_SIGNED_R11,
  EAC_RG11,
  EAC_SIGNED_RG11,
  ATC_RGB,
  ATC_RGBA_EXPLICIT_ALPHA,
  ATC_RGBA_INTERPOLATED_ALPHA,
  ThreeDC_X,   ///< "3DC_X"
  ThreeDC_XY,  ///< "3DC_XY"
  ASTC_RGBA_4x4,
  ASTC_RGBA_5x4,
  ASTC_RGBA_5x5,
  ASTC_RGBA_6x5,
  ASTC_RGBA_6x6,
  ASTC_RGBA_8x5,
  ASTC_RGBA_8x6,
  ASTC_RGBA_10x5,
  ASTC_RGBA_10x6,
  ASTC_RGBA_8x8,
  ASTC_RGBA_10x8,
  ASTC_RGBA_10x10,
  ASTC_RGBA_12x10,
  ASTC_RGBA_12x12,
  ASTC_RGBA_3x3x3,
  ASTC_RGBA_4x3x3,
  ASTC_RGBA_4x4x3,
  ASTC_RGBA_4x4x4,
  ASTC_RGBA_5x4x4,
  ASTC_RGBA_5x5x4,
  ASTC_RGBA_5x5x5,
  ASTC_RGBA_6x5x5,
  ASTC_RGBA_6x6x5,
  ASTC_RGBA_6x6x6,
};

struct ComponentMeta {
  ComponentType type = ComponentType::Unknown;
  std::uint64_t bits = 0;
  bool isSigned = false;
  bool isFloat = false;

  bool operator==(const ComponentMeta&) const = default;
};

/// An unpacked descriptor. Components past the last one are all zero.
struct PixelFormatMeta {
  bool compressed = false;
  bool srgb = false;
  bool unnormalized = false;
  std::array<ComponentMeta, 4> components = {};

  /// A compressed format keeps its number in the type of component 0.
  constexpr CompressFormat Compression() const {
    return compressed ? static_cast<CompressFormat>(components[0].type) : CompressFormat::Unknown;
  }

  constexpr void SetCompression(CompressFormat format) {
    compressed = true;
    components = {};
    components[0].type = static_cast<ComponentType>(format);
  }
};

HVIMAGE_API bool IsCompressed(PixelFormatDescriptor format);
HVIMAGE_API bool IsSRGB(PixelFormatDescriptor format);
HVIMAGE_API bool IsUnormalized(PixelFormatDescriptor format);
HVIMAGE_API PixelFormatDescriptor SetSRGB(PixelFormatDescriptor format, bool on);
HVIMAGE_API PixelFormatDescriptor SetUnormalized(PixelFormatDescriptor format, bool on);

/// `Unknown` for an uncompressed or invalid descriptor.
HVIMAGE_API CompressFormat GetCompressFormat(PixelFormatDescriptor format);
HVIMAGE_API bool IsASTC(PixelFormatDescriptor format);
HVIMAGE_API bool IsPVRTC(PixelFormatDescriptor format);
HVIMAGE_API bool IsPVRTCv1(PixelFormatDescriptor format);

/// False, with a zeroed `component`, when the format is compressed or has no such component.
HVIMAGE_API bool ParseComponent(PixelFormatDescriptor format, std::uint64_t index, ComponentMeta* component);
/// False when the descriptor names neither a compressed format nor a first component.
HVIMAGE_API bool ParseFormat(PixelFormatDescriptor format, PixelFormatMeta* meta);
/// Packs the components up to the first one of 0 bits. `kNoFormat` when a type or bit count does not fit its field.
HVIMAGE_API PixelFormatDescriptor MakeDescriptor(const PixelFormatMeta& meta);

/// Such as "A8R8G8B8", "s_DXT5" or "u_R16s"; "INVALID_PIXEL_FORMAT" for a descriptor that does not parse.
HVIMAGE_API std::string ToString(PixelFormatDescriptor format);
/// Throws std::out_of_range for a type that has no name.
HVIMAGE_API std::string ToString(const PixelFormatMeta& meta);
/// Checks the spelling only: "", "s_" and "R0" are accepted, and name no format. A refusal leaves `format` unchanged.
HVIMAGE_API bool FromString(const std::string& text, PixelFormatDescriptor* format);
/// A refusal leaves in `meta` what was read up to it.
HVIMAGE_API bool FromString(const std::string& text, PixelFormatMeta* meta);

// These look at components, so they are false for every compressed format.
HVIMAGE_API bool HasAlpha(PixelFormatDescriptor format);
HVIMAGE_API bool HasAlphaOrDummy(PixelFormatDescriptor format);
HVIMAGE_API bool HasDepth(PixelFormatDescriptor format);
/// Unlike `HasDepth`, it does not count IntZ.
HVIMAGE_API bool HasDepthOrStencil(PixelFormatDescriptor format);
HVIMAGE_API bool HasStencil(PixelFormatDescriptor format);
HVIMAGE_API bool HasPalette(PixelFormatDescriptor format);
HVIMAGE_API bool HasFloatComponent(PixelFormatDescriptor format);

}  // namespace halvo::image
