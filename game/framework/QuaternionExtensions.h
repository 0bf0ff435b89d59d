#pragma once
// Quaternion maths: magnitude, scaling, exponential, power and a random wobble.
#include "engine/core/Quaternion.h"

/// Extension operations on quaternions (static members only).
class QuaternionExtensions {
 public:
  /// sqrt(x² + y² + z² + w²).
  [[nodiscard]] static float Magnitude(const engine::Quaternion& q);
  /// Every component times the scalar.
  [[nodiscard]] static engine::Quaternion ScalarMultiply(const engine::Quaternion& q, float scalar);
  /// With v = (x, y, z): (e^w sin|v| v/|v|, e^w cos|v|).
  [[nodiscard]] static engine::Quaternion Exp(const engine::Quaternion& q);
  /// |q|^power × Exp((θ × power × n, 0)), n the unit vector part and θ = acos(w / |q|).
  [[nodiscard]] static engine::Quaternion Pow(const engine::Quaternion& q, float power);
  /// q times a rotation of Gaussian angles (× wobbleDegree) about x, then y (x drawn first).
  [[nodiscard]] static engine::Quaternion Wobble(const engine::Quaternion& q, float wobbleDegree);
};
