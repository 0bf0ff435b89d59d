#pragma once
// Small value types of the engine: vectors, colours, the float helpers game code uses and the
// saturating count.
#include <algorithm>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>

namespace engine {

/// Two 32-bit floats: screen or world coordinates.
struct Vector2 {
  float x = 0, y = 0;
  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
  constexpr bool operator==(const Vector2&) const = default;
  /// Length of the vector.
  [[nodiscard]] float magnitude() const { return std::sqrt(x * x + y * y); }
  /// Distance between two points.
  [[nodiscard]] static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
};

/// Three 32-bit floats: positions, Euler angles and scales.
struct Vector3 {
  float x = 0, y = 0, z = 0;
  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}
  constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vector3& operator+=(Vector3 o) { return *this = *this + o; }
  Vector3& operator-=(Vector3 o) { return *this = *this - o; }
  constexpr bool operator==(const Vector3&) const = default;
  constexpr explicit operator Vector2() const { return {x, y}; }
  /// Length of the vector.
  [[nodiscard]] float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  /// The vector scaled to length 1 (zero stays zero).
  [[nodiscard]] Vector3 normalized() const {
    float m = magnitude();
    return m > 1e-5f ? *this / m : Vector3{};
  }
  /// Distance between two points.
  [[nodiscard]] static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
  /// Linear blend clamped to t in [0, 1].
  [[nodiscard]] static Vector3 Lerp(Vector3 a, Vector3 b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return a + (b - a) * t;
  }
  /// Component-wise product.
  [[nodiscard]] static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static constexpr Vector3 zero() { return {0, 0, 0}; }
  static constexpr Vector3 one() { return {1, 1, 1}; }
};

/// Linear RGBA colour, each channel in [0, 1].
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr bool operator==(const Color&) const = default;
  constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  /// Blend clamped to t in [0, 1].
  [[nodiscard]] static Color Lerp(Color x, Color y, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }
  /// A colour from 8-bit channels.
  [[nodiscard]] static constexpr Color FromBytes(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  }
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
};

/// Float helpers with the engine's conventions.
struct Mathf {
  static constexpr float PI = 3.14159265358979f;
  static constexpr float Deg2Rad = PI / 180.0f;
  static constexpr float Rad2Deg = 180.0f / PI;
  /// Clamps v into [lo, hi].
  static float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
  /// Clamps v into [0, 1].
  static float Clamp01(float v) { return Clamp(v, 0, 1); }
  /// Blend of a and b with t clamped to [0, 1].
  static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
  /// Rounds half to even, as the engine's rounding does.
  static float Round(float v) { return std::nearbyint(v); }
  /// Rounds half to even and converts to int.
  static int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }
  /// Largest integer not above v.
  static int FloorToInt(float v) { return static_cast<int>(std::floor(v)); }
  /// Smallest integer not below v.
  static int CeilToInt(float v) { return static_cast<int>(std::ceil(v)); }
};

/// v + 1, or v itself at the type's largest value: a count that may come from a file or a
/// server stops there instead of overflowing.
template <std::integral T>
[[nodiscard]] constexpr T SaturatingIncrement(T v) {
  return v < std::numeric_limits<T>::max() ? static_cast<T>(v + 1) : v;
}

}  // namespace engine
