// Turns a format whose components are all alike into the type and the number of its elements.
#pragma once

#include <algorithm>
#include <cstdint>

#include "format/checked_size.h"
#include "hvimage/resize.h"

namespace halvo::image {

/// The type of an element that is a half float.
enum class HalfBits : std::uint16_t {};

/// Whether it is a resizable format whose components differ in nothing but their names.
inline bool HasLikeElements(PixelFormatDescriptor format) {
  const PixelFormatMeta meta = Unpack(format);
  const auto like_first = [&first = meta.components[0]](const ComponentMeta& other) {
    return other.bits == first.bits && other.isSigned == first.isSigned && other.isFloat == first.isFloat;
  };
  return IsResizableFormat(format) &&
         std::all_of(meta.components.begin(), meta.components.begin() + ChannelCount(meta), like_first);
}

template <class Element, class Visitor>
bool VisitCount(std::uint64_t count, Visitor visitor) {
  switch (count) {
    case 1: return visitor.template operator()<Element, 1>();
    case 2: return visitor.template operator()<Element, 2>();
    case 3: return visitor.template operator()<Element, 3>();
    default: return visitor.template operator()<Element, 4>();
  }
}

/// Gives what `visitor.operator()<Element, count>()` does, or false when no type has the elements' width.
template <class Visitor>
bool VisitElements(PixelFormatDescriptor format, Visitor visitor) {
  const ComponentMeta element = Unpack(format).components[0];
  const std::uint64_t count = ChannelCount(format);
  const auto integer = [&]<class Signed>(Signed) {
    return element.isSigned ? VisitCount<Signed>(count, visitor)
                            : VisitCount<std::make_unsigned_t<Signed>>(count, visitor);
  };
  switch (element.bits) {
    case 8: return !element.isFloat && integer(std::int8_t{});
    case 16: return element.isFloat ? VisitCount<HalfBits>(count, visitor) : integer(std::int16_t{});
    case 32: return element.isFloat ? VisitCount<float>(count, visitor) : integer(std::int32_t{});
    default: return false;
  }
}

}  // namespace halvo::image
