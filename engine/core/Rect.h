#pragma once
// An axis-aligned rectangle: a position (its minimum corner) and a size.
#include "engine/core/Math.h"

namespace engine {

/// A rectangle given by its minimum corner (x, y) and its size; y grows upwards.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
  constexpr bool operator==(const Rect&) const = default;
  /// The rectangle spanning two corners.
  [[nodiscard]] static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
    return {xmin, ymin, xmax - xmin, ymax - ymin};
  }
  [[nodiscard]] constexpr float xMin() const { return x; }
  [[nodiscard]] constexpr float yMin() const { return y; }
  [[nodiscard]] constexpr float xMax() const { return x + width; }
  [[nodiscard]] constexpr float yMax() const { return y + height; }
  /// The minimum corner.
  [[nodiscard]] constexpr Vector2 position() const { return {x, y}; }
  /// Width and height.
  [[nodiscard]] constexpr Vector2 size() const { return {width, height}; }
  /// The centre point.
  [[nodiscard]] constexpr Vector2 center() const { return {x + width / 2, y + height / 2}; }
  /// Whether the point lies inside (edges included).
  [[nodiscard]] constexpr bool Contains(Vector2 p) const {
    return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
  }
  /// Whether the two rectangles share any area.
  [[nodiscard]] constexpr bool Overlaps(const Rect& o) const {
    return o.xMax() > x && o.x < xMax() && o.yMax() > y && o.y < yMax();
  }
};

}  // namespace engine
