/*
 * Handles a quaternion as a magnitude times a rotation: Pow separates the two, scales the angle
 * and rebuilds the result through Exp and ScalarMultiply. Wobble instead multiplies by a small
 * random rotation built from MyRandom samples.
 */
#include "framework/QuaternionExtensions.h"

#include <cmath>

#include "framework/MyRandom.h"

using engine::Quaternion;

float QuaternionExtensions::Magnitude(const Quaternion& q) {
  return std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
}

Quaternion QuaternionExtensions::ScalarMultiply(const Quaternion& q, float s) {
  return {q.x * s, q.y * s, q.z * s, q.w * s};
}

Quaternion QuaternionExtensions::Exp(const Quaternion& q) {
  float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
  float ew = std::exp(q.w);
  float k = ew * std::sin(length) / length;
  return {q.x * k, q.y * k, q.z * k, ew * std::cos(length)};
}

Quaternion QuaternionExtensions::Pow(const Quaternion& q, float power) {
  float m = Magnitude(q);
  engine::Vector3 n = engine::Vector3(q.x, q.y, q.z).normalized();
  float theta = std::acos(q.w / m);
  engine::Vector3 v = n * (theta * power);
  // With w at 0, Exp yields a unit quaternion, so the magnitude is restored separately: magnitude
  // 4 and power 0.5 give half the angle and magnitude 2.
  return ScalarMultiply(Exp({v.x, v.y, v.z, 0}), std::pow(m, power));
}

Quaternion QuaternionExtensions::Wobble(const Quaternion& q, float wobbleDegree) {
  float aboutX = MyRandom::NextGaussian(0, 1) * wobbleDegree;
  float aboutY = MyRandom::NextGaussian(0, 1) * wobbleDegree;
  return q * Quaternion::Euler(aboutX, aboutY, 0);
}
