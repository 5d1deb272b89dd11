// `DataConvert` for the math types. All but `Color32` are read from a dict of numbers, in which a key that is missing
// or holds no number counts as 0. Each gives false, and leaves `out` as it was, for a value that is no dict.
#pragma once

#include "hvio2/export.h"
#include "hvio2/math3d.h"
#include "hvio3/data_convert.h"

namespace halvo::hvio3 {

/// From "x" and "y".
template <>
struct HVIO2_API DataConvert<math3d::_Point2<float>> {
  static bool Convert(math3d::_Point2<float>& out, const VariantData& value);
};

/// From "x", "y" and "z".
template <>
struct HVIO2_API DataConvert<math3d::_Vector3<float>> {
  static bool Convert(math3d::_Vector3<float>& out, const VariantData& value);
};

/// From "x", "y", "z" and "w".
template <>
struct HVIO2_API DataConvert<math3d::Vector4<float>> {
  static bool Convert(math3d::Vector4<float>& out, const VariantData& value);
};

/// Also from "x", "y", "z" and "w".
template <>
struct HVIO2_API DataConvert<math3d::ColorF> {
  static bool Convert(math3d::ColorF& out, const VariantData& value);
};

/// From "left", "top", "right" and "bottom".
template <>
struct HVIO2_API DataConvert<math3d::RectOffset> {
  static bool Convert(math3d::RectOffset& out, const VariantData& value);
};

/// From angles in degrees: first the roll "z", then the pitch "x", then the yaw "y", each about its own axis.
template <>
struct HVIO2_API DataConvert<math3d::_Rotation<float>> {
  static bool Convert(math3d::_Rotation<float>& out, const VariantData& value);
};

/// From one number, its least significant byte first; false for anything else.
template <>
struct HVIO2_API DataConvert<math3d::Color32> {
  static bool Convert(math3d::Color32& out, const VariantData& value);
};

}  // namespace halvo::hvio3
