/*
 * Converts parsed data into vectors, colours, offsets and rotations. Records of floats go through
 * ReadFields, which looks up one dictionary key per field; a rotation is first read as a vector of
 * degrees and then turned into a quaternion. A value of the wrong kind makes Convert return false
 * and leaves the output as it was.
 */
#include "hvio2/math_convert.h"

#include <bit>
#include <cmath>

namespace halvo::hvio3 {
namespace {

using namespace math3d;

constexpr float kRadiansPerDegree = 0.017453292f;

/// Fills the fields of `out` in the order of the keys.
template <class Record>
bool ReadFields(Record& out, const VariantData& value, const auto*... keys) {
  DictData dict;
  if (!DataConvert<DictData>::Convert(dict, value)) return false;
  // A missing key or a value that is no number gives 0, and no old field survives: {"x":1} over
  // (9, 9) becomes (1, 0).
  out = {ValueOr<float>(dict.GetVariantItem(keys))...};
  return true;
}

struct HalfAngle {
  explicit HalfAngle(float degrees)
      : sin(std::sin(degrees * kRadiansPerDegree / 2)), cos(std::cos(degrees * kRadiansPerDegree / 2)) {}

  float sin, cos;
};

// The product yaw * pitch * roll, multiplied out. For x = 90 alone, pitch.sin and pitch.cos are
// 0.7071 and the result is (0.7071, 0, 0, 0.7071).
_Rotation<float> FromEulerAngles(const _Vector3<float>& degrees) {
  const HalfAngle pitch(degrees.x), yaw(degrees.y), roll(degrees.z);
  return {
      .x = pitch.sin * yaw.cos * roll.cos + pitch.cos * yaw.sin * roll.sin,
      .y = pitch.cos * yaw.sin * roll.cos - pitch.sin * yaw.cos * roll.sin,
      .z = pitch.cos * yaw.cos * roll.sin - pitch.sin * yaw.sin * roll.cos,
      .w = pitch.cos * yaw.cos * roll.cos + pitch.sin * yaw.sin * roll.sin,
  };
}

}  // namespace

bool DataConvert<_Point2<float>>::Convert(_Point2<float>& out, const VariantData& value) {
  return ReadFields(out, value, "x", "y");
}

bool DataConvert<_Vector3<float>>::Convert(_Vector3<float>& out, const VariantData& value) {
  return ReadFields(out, value, "x", "y", "z");
}

bool DataConvert<Vector4<float>>::Convert(Vector4<float>& out, const VariantData& value) {
  return ReadFields(out, value, "x", "y", "z", "w");
}

bool DataConvert<ColorF>::Convert(ColorF& out, const VariantData& value) {
  return ReadFields(out, value, "x", "y", "z", "w");
}

bool DataConvert<RectOffset>::Convert(RectOffset& out, const VariantData& value) {
  return ReadFields(out, value, "left", "top", "right", "bottom");
}

bool DataConvert<_Rotation<float>>::Convert(_Rotation<float>& out, const VariantData& value) {
  _Vector3<float> degrees;
  if (!DataConvert<_Vector3<float>>::Convert(degrees, value)) return false;
  out = FromEulerAngles(degrees);
  return true;
}

bool DataConvert<Color32>::Convert(Color32& out, const VariantData& value) {
  std::uint32_t packed = 0;
  if (!DataConvert<std::uint32_t>::Convert(packed, value)) return false;
  // Takes the bytes in memory order: on a little-endian machine 0xFF030201 becomes 1, 2, 3, 255.
  out = std::bit_cast<Color32>(packed);
  return true;
}

}  // namespace halvo::hvio3
