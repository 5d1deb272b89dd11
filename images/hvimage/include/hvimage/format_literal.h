// "A8R8G8B8"_format: a descriptor from its text form, at compile time. A misspelt format does not compile.
#pragma once

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "hvimage/pixel_format.h"

namespace halvo::image {

/// The bit layout and the grammar, which the literal shares with `MakeDescriptor` and `FromString`.
namespace detail {

// Decides how the bits from 8 up are read: as one compression number when set, as component fields
// otherwise.
inline constexpr std::uint64_t kCompressedFlag = 1 << 0;
inline constexpr std::uint64_t kSrgbFlag = 1 << 1;
inline constexpr std::uint64_t kUnnormalizedFlag = 1 << 2;
// The low byte is left to the flags. Fields of 14 bits from here end at bits 22, 36, 50 and 64, so
// four of them fill the descriptor exactly.
inline constexpr unsigned kFirstFieldShift = 8;
inline constexpr std::uint64_t kCompressionMask = 0xFF;

// Within the field of one component.
inline constexpr unsigned kFieldWidth = 14;
// Serves both six-bit numbers of a field, the type in bits 0 to 5 and the width in bits 6 to 11,
// so neither may exceed 63.
inline constexpr std::uint64_t kNumberMask = 0x3F;
inline constexpr unsigned kBitCountShift = 6;
inline constexpr std::uint64_t kSignedFlag = 1 << 12;
inline constexpr std::uint64_t kFloatFlag = 1 << 13;

// clang-format off
/// Indexed by ComponentType.
inline constexpr auto kComponentNames = std::to_array<std::string_view>({
    "", "X", "R", "G", "B", "A", "D", "S", "Sat", "I", "H", "C", "M", "Y", "K", "P", "L", "ChromB", "ChromR", "E",
    "IntZ",
});

/// Indexed by CompressFormat.
inline constexpr auto kCompressionNames = std::to_array<std::string_view>({
    "", "DXT1", "DXT1_A1", "DXT2", "DXT3", "DXT4", "DXT5",
    "PVRTC_2bpp_RGB", "PVRTC_2bpp_RGBA", "PVRTC_4bpp_RGB", "PVRTC_4bpp_RGBA", "PVRTC2_2bpp", "PVRTC2_4bpp",
    "ETC1", "ETC2_RGB8", "ETC2_RGBA8", "ETC2_RGB8A1", "EAC_R11", "EAC_SIGNED_R11", "EAC_RG11", "EAC_SIGNED_RG11",
    "ATC_RGB", "ATC_RGBA_EXPLICIT_ALPHA", "ATC_RGBA_INTERPOLATED_ALPHA", "3DC_X", "3DC_XY",
    "ASTC_RGBA_4x4", "ASTC_RGBA_5x4", "ASTC_RGBA_5x5", "ASTC_RGBA_6x5", "ASTC_RGBA_6x6", "ASTC_RGBA_8x5",
    "ASTC_RGBA_8x6", "ASTC_RGBA_10x5", "ASTC_RGBA_10x6", "ASTC_RGBA_8x8", "ASTC_RGBA_10x8", "ASTC_RGBA_10x10",
    "ASTC_RGBA_12x10", "ASTC_RGBA_12x12",
    "ASTC_RGBA_3x3x3", "ASTC_RGBA_4x3x3", "ASTC_RGBA_4x4x3", "ASTC_RGBA_4x4x4", "ASTC_RGBA_5x4x4", "ASTC_RGBA_5x5x4",
    "ASTC_RGBA_5x5x5", "ASTC_RGBA_6x5x5", "ASTC_RGBA_6x6x5", "ASTC_RGBA_6x6x6",
});
// clang-format on

constexpr PixelFormatDescriptor Pack(const PixelFormatMeta& meta) {
  std::uint64_t packed = (meta.srgb ? kSrgbFlag : 0) | (meta.unnormalized ? kUnnormalizedFlag : 0);
  if (meta.compressed) {
    const auto number = static_cast<std::uint64_t>(meta.Compression());
    // A refused number cannot spill past its eight bits. Number 6, without other flags, packs to
    // 0x601.
    if (number > kCompressionMask) return kNoFormat;
    return PixelFormatDescriptor{packed | kCompressedFlag | number << kFirstFieldShift};
  }
  unsigned shift = kFirstFieldShift;
  for (const ComponentMeta& component : meta.components) {
    // The first component without bits ends the list, so used components must come first.
    if (component.bits == 0) break;
    const auto type = static_cast<std::uint64_t>(component.type);
    // Checked before packing, since a larger number would run into the flags or the next field.
    if (type > kNumberMask || component.bits > kNumberMask) return kNoFormat;
    const std::uint64_t flags = (component.isSigned ? kSignedFlag : 0) | (component.isFloat ? kFloatFlag : 0);
    // The first component takes the lowest field. In A8R8G8B8, A is type 5 with 8 bits, so 5 | 8
    // << 6 = 0x205 goes in at bit 8, and R follows at bit 22.
    packed |= (type | component.bits << kBitCountShift | flags) << shift;
    shift += kFieldWidth;
  }
  return PixelFormatDescriptor{packed};
}

// The position in the table becomes the enum value, so a table out of step with its enum gives
// wrong values without any error.
template <class Enum>
constexpr std::optional<Enum> FindName(const auto& names, std::string_view name) {
  const auto found = std::find(names.begin(), names.end(), name);
  if (found == names.end()) return std::nullopt;
  return static_cast<Enum>(found - names.begin());
}

constexpr bool TakePrefix(std::string_view& text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

// Written out because the standard library's isalpha is not constexpr and depends on the locale.
constexpr bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The returned view still points into the original characters, so advancing `text` leaves it
// intact.
constexpr std::string_view TakeWhile(std::string_view& text, bool (*belongs)(char)) {
  const std::string_view run(text.begin(), std::find_if_not(text.begin(), text.end(), belongs));
  text.remove_prefix(run.size());
  return run;
}

constexpr bool TakeComponent(std::string_view& text, ComponentMeta& component) {
  // Takes the longest run of letters, so "Sat8" is read as Sat and not as S.
  component.type = FindName<ComponentType>(kComponentNames, TakeWhile(text, IsLetter)).value_or(ComponentType::Unknown);
  if (component.type == ComponentType::Unknown) return false;

  const std::string_view digits = TakeWhile(text, IsDigit);
  if (digits.empty()) return false;
  // Builds on the value already there, so it relies on `ParseText` clearing the record first. "16"
  // goes 0, 1, 16.
  for (const char digit : digits) component.bits = component.bits * 10 + static_cast<unsigned>(digit - '0');

  // The order is fixed: after "R16fs" the "s" is left over and fails as the name of the next
  // component.
  component.isSigned = TakePrefix(text, "s");
  component.isFloat = TakePrefix(text, "f");
  return true;
}

constexpr bool ParseText(std::string_view text, PixelFormatMeta& meta) {
  meta = {};
  // Returns before the table lookup, where empty text would match the empty first name.
  if (text.empty()) return true;
  meta.srgb = TakePrefix(text, "s_");
  meta.unnormalized = TakePrefix(text, "u_");

  // The whole remainder must match, so "DXT1_A1" is never cut short to "DXT1".
  if (const auto compression = FindName<CompressFormat>(kCompressionNames, text)) {
    meta.SetCompression(*compression);
    return true;
  }
  for (ComponentMeta& component : meta.components) {
    if (!TakeComponent(text, component)) return false;
    if (text.empty()) return true;
  }
  // Every component is filled and text is still left.
  return false;
}

}  // namespace detail

// Being inline, it makes the literal visible throughout halvo::image, while other code can import
// the literal alone.
inline namespace literals {

consteval PixelFormatDescriptor operator""_format(const char* text, std::size_t length) {
  PixelFormatMeta meta;
  if (!detail::ParseText({text, length}, meta) || detail::Pack(meta) == kNoFormat) {
    // A throw cannot be part of a constant expression, so reaching it stops the build.
    throw std::invalid_argument("not a pixel format");
  }
  return detail::Pack(meta);
}

}  // namespace literals
}  // namespace halvo::image
