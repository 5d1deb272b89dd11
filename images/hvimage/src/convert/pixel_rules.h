// What the uncompressed converters do to an element, and to a pixel. Elements are numbered in the order of memory.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "bytes/bytes.h"
#include "convert/row_converter.h"
#include "format/half_float.h"

namespace halvo::image::rules {

using Byte = std::uint8_t;
using Short = std::uint16_t;
using Half = std::uint16_t;
using Word = std::uint32_t;

inline constexpr Byte kOpaque = 0xFF;

// One element

/// NaN becomes 0, and both infinities become 1.
inline float Sanitise(float value) { return std::isnan(value) ? 0.0f : std::isinf(value) ? 1.0f : value; }

/// Scales by the largest value in single precision, clamps and truncates toward zero, so 0.5 gives 127 (and 32767).
template <class Integer>
Integer FromUnitFloat(float value) {
  constexpr float kMax = std::numeric_limits<Integer>::max();
  return static_cast<Integer>(std::clamp(Sanitise(value) * kMax, 0.0f, kMax));
}

/// Moves the range of a signed element onto that of an unsigned one, or back.
template <bool isSigned>
Short Offset(Short value) {
  return isSigned ? value ^ 0x8000 : value;
}

template <bool isSigned>
Byte ShortToByte(Short value) {
  return Offset<isSigned>(value) >> 8;
}

/// Shifts the byte up and fills no low bits, so 255 gives 65280.
template <bool isSigned>
Short ByteToShort(Byte value) {
  return Offset<isSigned>(static_cast<Short>(value << 8));
}

template <bool isSigned>
Half ShortToHalf(Short value) {
  return half::FromFloat(Offset<isSigned>(value) / 65535.0f);
}

inline Byte HalfToByte(Half value) { return FromUnitFloat<Byte>(half::ToFloat(value)); }
inline Short HalfToShort(Half value) { return FromUnitFloat<Short>(half::ToFloat(value)); }
inline float HalfToSaneFloat(Half value) { return Sanitise(half::ToFloat(value)); }
inline Half FloatToSaneHalf(float value) { return half::FromFloat(Sanitise(value)); }
inline Half SanitiseHalf(Half value) { return half::FromFloat(HalfToSaneFloat(value)); }
inline float ByteToFloat(Byte value) { return value / 255.0f; }
inline float WordToFloat(Word value) { return static_cast<float>(value) * 0x1p-32f; }

template <class T>
T Copy(T value) {
  return value;
}

template <unsigned kFactor>
Byte Times(unsigned value) {
  return static_cast<Byte>(value * kFactor);
}

// A whole pixel

/// Puts the elements through `kRule`. Those that the result has no room for are dropped, and those that the source
/// lacks are `kFill`.
template <auto kRule, std::size_t kIn, std::size_t kOut = kIn, int kFill = 0>
auto Each(std::array<decltype(ParameterOf(kRule)), kIn> pixel) {
  using Element = decltype(kRule(pixel[0]));
  std::array<Element, kOut> result;
  for (std::size_t i = 0; i < kOut; ++i) result[i] = i < kIn ? kRule(pixel[i]) : static_cast<Element>(kFill);
  return result;
}

template <class T>
std::array<T, 4> Reverse(std::array<T, 4> pixel) {
  return {pixel[3], pixel[2], pixel[1], pixel[0]};
}

template <class T>
std::array<T, 4> Repeat(T value) {
  return {value, value, value, value};
}

/// The channels are counted as in the text form, from the last element down.
template <class T, int channelCount, int firstChannel, int secondChannel>
std::array<T, channelCount> Swap(std::array<T, channelCount> pixel) {
  std::swap(pixel[channelCount - 1 - firstChannel], pixel[channelCount - 1 - secondChannel]);
  return pixel;
}

/// `Swap` for four bytes. Shifts and masks vectorise on every processor, which a shuffle of bytes does not.
template <int firstChannel, int secondChannel>
Word SwapInWord(Word pixel) {
  constexpr int kFirst = 8 * (3 - firstChannel);
  constexpr int kSecond = 8 * (3 - secondChannel);
  const Word difference = (pixel >> kFirst ^ pixel >> kSecond) & 0xFF;
  return pixel ^ difference << kFirst ^ difference << kSecond;
}

template <bool swapRedBlue>
std::array<Byte, 4> AddAlpha(std::array<Byte, 3> pixel) {
  return {pixel[swapRedBlue ? 2 : 0], pixel[1], pixel[swapRedBlue ? 0 : 2], kOpaque};
}

inline Short ReverseNibbles(Short pixel) { return bytes::Swap<Short>((pixel & 0x0F0F) << 4 | (pixel >> 4 & 0x0F0F)); }

/// Each field of four bits becomes the high half of the byte at its place, its low bits zero: 0xFFFF gives
/// 0xF0F0F0F0.
inline Word Widen4444(Short pixel) {
  const Word word = pixel;
  return (word & 0xF000) << 16 | (word & 0x0F00) << 12 | (word & 0x00F0) << 8 | (word & 0x000F) << 4;
}

/// Shifts each field to the top of its byte and fills no low bits: 0xFFFF gives 248, 252, 248.
inline std::array<Byte, 3> Widen565(Short pixel) {
  return {static_cast<Byte>(pixel << 3), static_cast<Byte>(pixel >> 5 << 2), static_cast<Byte>(pixel >> 11 << 3)};
}

/// To the left, or to the right when negative.
template <class T, int shift>
T Rotate(T pixel) {
  return std::rotl(pixel, shift);
}

template <Word mask>
Word SetBits(Word pixel) {
  return pixel | mask;
}

inline std::array<Byte, 4> SpreadGrey(std::array<Byte, 2> pixel) { return {pixel[0], pixel[0], pixel[0], pixel[1]}; }
inline Word BlackOrWhite(unsigned bit) { return bit ? 0xFFFFFFFF : 0xFF000000; }

}  // namespace halvo::image::rules
