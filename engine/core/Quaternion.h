#pragma once
// Rotations as unit quaternions (x, y, z, w), for the few helpers that need 3-D rotation maths.
#include <cmath>

#include "engine/core/Math.h"

namespace engine {

/// A quaternion: vector part (x, y, z) and scalar part w.
struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  constexpr bool operator==(const Quaternion&) const = default;
  /// The Hamilton product: the rotation `o` followed by this one.
  constexpr Quaternion operator*(const Quaternion& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  /// No rotation.
  static constexpr Quaternion identity() { return {0, 0, 0, 1}; }
  /// The rotation by an angle in degrees about an axis (normalised here).
  [[nodiscard]] static Quaternion AngleAxis(float degrees, Vector3 axis) {
    Vector3 n = axis.normalized();
    float half = degrees * Mathf::Deg2Rad * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
  }
  /// Euler angles in degrees: the rotation about z, then about x, then about y.
  [[nodiscard]] static Quaternion Euler(float xDeg, float yDeg, float zDeg) {
    return AngleAxis(yDeg, {0, 1, 0}) * AngleAxis(xDeg, {1, 0, 0}) * AngleAxis(zDeg, {0, 0, 1});
  }
};

}  // namespace engine
