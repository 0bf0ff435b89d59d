#pragma once
// Colours with 8 bits per channel, as vertex streams and pixel buffers store them.
#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

/// RGBA with 8 bits per channel.
struct Color32 {
  uint8_t r = 255, g = 255, b = 255, a = 255;
  constexpr Color32() = default;
  constexpr Color32(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_ = 255) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr bool operator==(const Color32&) const = default;
  /// Each channel clamped to [0, 1], times 255, rounded.
  [[nodiscard]] static Color32 FromColor(Color c) {
    auto ch = [](float v) { return static_cast<uint8_t>(std::nearbyint(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
  }
  /// Back to float channels (channel / 255).
  [[nodiscard]] constexpr Color ToColor() const { return Color::FromBytes(r, g, b, a); }
  /// Per-channel blend with t clamped to [0, 1], truncated to 8 bits.
  [[nodiscard]] static Color32 Lerp(Color32 x, Color32 y, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    auto ch = [t](uint8_t p, uint8_t q) { return static_cast<uint8_t>(p + (q - p) * t); };
    return {ch(x.r, y.r), ch(x.g, y.g), ch(x.b, y.b), ch(x.a, y.a)};
  }
};

}  // namespace engine
