/*
 * Converts colours both ways without any state, treating the hue circle as six sectors between the
 * primary and secondary colours. A round trip keeps the colour up to rounding, but a grey loses
 * its hue.
 */
#include "ui/ColorHSV.h"

#include <algorithm>
#include <cmath>

using engine::Color;

Color ColorHSV::HSVToRGB(float h, float s, float v) {
  if (s <= 0) return {v, v, v, 1};
  // Subtracting the floor wraps negative hues too: -0.25 becomes 0.75, so h6 is 4.5, the sector 4
  // and f 0.5.
  float h6 = (h - std::floor(h)) * 6.0f;
  int sector = static_cast<int>(std::floor(h6));
  float f = h6 - static_cast<float>(sector);
  float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  // A tiny negative hue can round to a full turn and give sector 6; the remainder maps it back to
  // red.
  switch (sector % 6) {
    case 0: return {v, t, p, 1};
    case 1: return {q, v, p, 1};
    case 2: return {p, v, t, 1};
    case 3: return {p, q, v, 1};
    case 4: return {t, p, v, 1};
    default: return {v, p, q, 1};
  }
}

void ColorHSV::RGBToHSV(Color rgb, float& h, float& s, float& v) {
  float mx = std::max({rgb.r, rgb.g, rgb.b}), mn = std::min({rgb.r, rgb.g, rgb.b});
  float delta = mx - mn;
  v = mx;
  s = mx > 0 ? delta / mx : 0;
  if (delta <= 0) {
    h = 0;
    return;
  }
  if (mx == rgb.r)
    h = (rgb.g - rgb.b) / delta;
  else if (mx == rgb.g)
    h = 2 + (rgb.b - rgb.r) / delta;
  else
    h = 4 + (rgb.r - rgb.g) / delta;
  h /= 6;
  // For (1, 0, 0.5) the hue is first -0.083 and becomes 0.917.
  if (h < 0) h += 1;
}
