// The engine's math types, as far as data files describe them.
#pragma once

#include <cstdint>

namespace halvo::math3d {

template <class T>
struct _Point2 {
  T x, y;
};

/// Names how a vector's components are checked. It is part of the type only; nothing here checks them.
template <class T, class Enable = void>
struct TCheckNan;

template <class T, class Check = TCheckNan<T>>
struct _Vector3 {
  T x, y, z;
};

template <class T>
struct Vector4 {
  T x, y, z, w;
};

/// A unit quaternion.
template <class T>
struct _Rotation {
  T x, y, z, w;
};

struct ColorF {
  float r, g, b, a;
};

struct Color32 {
  std::uint8_t bytes[4];
};

struct RectOffset {
  float left, top, right, bottom;
};

}  // namespace halvo::math3d
