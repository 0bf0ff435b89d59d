#pragma once
// Conversions between RGB colours and hue, saturation and value.
#include "engine/core/Math.h"

/// The standard HSV model: hue in turns (0 to 1, where 1 is red again), saturation and value in
/// 0 to 1.
struct ColorHSV {
  /// The opaque RGB colour of a hue, saturation and value; hues outside 0 to 1 wrap around.
  [[nodiscard]] static engine::Color HSVToRGB(float h, float s, float v);
  /// The hue, saturation and value of a colour's RGB channels (hue 0 for greys).
  static void RGBToHSV(engine::Color rgb, float& h, float& s, float& v);
};
