#include "engine/render/SoftBlit.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
// x / 255 for x in 0 .. 255 * 255, rounded.
inline uint32_t Div255(uint32_t x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }
}  // namespace

bool BlitQuad(SDL_Surface* target, const SDL_Rect& clip, const SoftQuad& q) {
  if (!target || target->format->format != SDL_PIXELFORMAT_ARGB8888 || !q.pixels || q.src.w <= 0 || q.src.h <= 0)
    return false;
  const float det = q.u.x * q.v.y - q.u.y * q.v.x;
  if (std::abs(det) < 1e-6f || q.tint.a == 0) return true;
  // Output bounds of the parallelogram, clipped.
  Vector2 c[4] = {q.tl, q.tl + q.u, q.tl + q.v, q.tl + q.u + q.v};
  float minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
  for (auto& p : c)
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  SDL_Rect out{0, 0, target->w, target->h};
  SDL_Rect bounds;
  if (!SDL_IntersectRect(&out, &clip, &bounds)) return true;
  const int y0 = std::max(bounds.y, static_cast<int>(std::floor(minY)));
  const int y1 = std::min(bounds.y + bounds.h, static_cast<int>(std::ceil(maxY)));
  const int xl = std::max(bounds.x, static_cast<int>(std::floor(minX)));
  const int xr = std::min(bounds.x + bounds.w, static_cast<int>(std::ceil(maxX)));
  if (y0 >= y1 || xl >= xr) return true;

  // Quad coordinates (a along u, b along v, both 0 to 1) of an output point p:
  // a = ((p - tl) x v) / det, b = (u x (p - tl)) / det; linear in p.
  const float dax = q.v.y / det, day = -q.v.x / det;
  const float dbx = -q.u.y / det, dby = q.u.x / det;
  // Source texel coordinates: a runs from su0 to su1, b from sv0 to sv1.
  const float su0 = static_cast<float>(q.flipX ? q.src.x + q.src.w : q.src.x);
  const float su1 = static_cast<float>(q.flipX ? q.src.x : q.src.x + q.src.w);
  const float sv0 = static_cast<float>(q.flipY ? q.src.y + q.src.h : q.src.y);
  const float sv1 = static_cast<float>(q.flipY ? q.src.y : q.src.y + q.src.h);
  const float du = su1 - su0, dv = sv1 - sv0;
  const int sx0 = q.src.x, sx1 = q.src.x + q.src.w - 1, sy0 = q.src.y, sy1 = q.src.y + q.src.h - 1;
  const uint32_t tr = q.tint.r, tg = q.tint.g, tb = q.tint.b, ta = q.tint.a;
  const bool tinted = (tr & tg & tb & ta) != 255;
  auto* dstBase = static_cast<uint8_t*>(target->pixels);

  for (int py = y0; py < y1; ++py) {
    const float cy = static_cast<float>(py) + 0.5f - q.tl.y;
    const float ax = static_cast<float>(xl) + 0.5f - q.tl.x;
    float a0 = ax * dax + cy * day, b0 = ax * dbx + cy * dby;  // at pixel xl
    // The pixels of this row whose centres fall inside: 0 <= a0 + k dax <= 1, likewise b.
    float kLo = 0, kHi = static_cast<float>(xr - xl);
    auto within = [&](float s0, float ds) {
      if (std::abs(ds) < 1e-12f) {
        if (s0 < 0 || s0 > 1) kHi = -1;
        return;
      }
      float k0 = (0 - s0) / ds, k1 = (1 - s0) / ds;
      if (k0 > k1) std::swap(k0, k1);
      kLo = std::max(kLo, k0), kHi = std::min(kHi, k1);
    };
    within(a0, dax);
    within(b0, dbx);
    if (kHi < kLo) continue;
    const int first = xl + static_cast<int>(std::ceil(kLo - 1e-4f));
    const int last = std::min(xr - 1, xl + static_cast<int>(std::floor(kHi + 1e-4f)));
    if (first > last) continue;
    const float k = static_cast<float>(first - xl);
    const float a = a0 + k * dax, b = b0 + k * dbx;
    // Sample positions in 16.16 fixed point, texel centres at .5.
    int32_t fx = static_cast<int32_t>(std::lround((su0 + a * du - 0.5f) * 65536.0f));
    int32_t fy = static_cast<int32_t>(std::lround((sv0 + b * dv - 0.5f) * 65536.0f));
    const int32_t dfx = static_cast<int32_t>(std::lround(dax * du * 65536.0f));
    const int32_t dfy = static_cast<int32_t>(std::lround(dbx * dv * 65536.0f));
    auto* dst = reinterpret_cast<uint32_t*>(dstBase + static_cast<size_t>(py) * static_cast<size_t>(target->pitch));
    for (int px = first; px <= last; ++px, fx += dfx, fy += dfy) {
      const int ix = fx >> 16, iy = fy >> 16;
      const uint32_t wx = static_cast<uint32_t>(fx >> 8) & 255, wy = static_cast<uint32_t>(fy >> 8) & 255;
      const int x0 = std::clamp(ix, sx0, sx1), x1 = std::clamp(ix + 1, sx0, sx1);
      const int yA = std::clamp(iy, sy0, sy1), yB = std::clamp(iy + 1, sy0, sy1);
      const uint32_t* rowA = q.pixels + static_cast<size_t>(yA) * static_cast<size_t>(q.pitch);
      const uint32_t* rowB = q.pixels + static_cast<size_t>(yB) * static_cast<size_t>(q.pitch);
      const uint32_t p00 = rowA[x0], p10 = rowA[x1], p01 = rowB[x0], p11 = rowB[x1];
      if (((p00 | p10 | p01 | p11) >> 24) == 0) continue;  // all four clear
      const uint32_t w00 = (256 - wx) * (256 - wy), w10 = wx * (256 - wy), w01 = (256 - wx) * wy, w11 = wx * wy;
      uint32_t sa, sr, sg, sb;
      if ((p00 & p10 & p01 & p11) >> 24 == 255) {
        // All four opaque: a plain bilinear mix, two channels at a time (red 32 bits above blue).
        auto spread = [](uint32_t p) { return uint64_t(p & 0xffu) | (uint64_t(p & 0xff0000u) << 16); };
        const uint64_t rb = spread(p00) * w00 + spread(p10) * w10 + spread(p01) * w01 + spread(p11) * w11;
        const uint32_t g =
            ((p00 >> 8) & 255) * w00 + ((p10 >> 8) & 255) * w10 + ((p01 >> 8) & 255) * w01 + ((p11 >> 8) & 255) * w11;
        sa = 255, sr = static_cast<uint32_t>(rb >> 48) & 255, sg = g >> 16, sb = static_cast<uint32_t>(rb >> 16) & 255;
      } else {
        // Premultiplied bilinear: alpha-weighted colour sums (weights add up to 65536).
        uint32_t A = 0, R = 0, G = 0, B = 0;
        auto add = [&](uint32_t p, uint32_t w) {
          const uint32_t al = p >> 24;
          const uint32_t wa = w * al >> 8;  // weight x alpha, scaled down by 256
          A += w * al;
          R += ((p >> 16) & 255) * wa, G += ((p >> 8) & 255) * wa, B += (p & 255) * wa;
        };
        add(p00, w00), add(p10, w10), add(p01, w01), add(p11, w11);
        // A is alpha x 65536; R, G, B are colour x alpha x 256.
        sa = A >> 16;
        sr = Div255(std::min<uint32_t>(R >> 8, 255 * 255)), sg = Div255(std::min<uint32_t>(G >> 8, 255 * 255)),
        sb = Div255(std::min<uint32_t>(B >> 8, 255 * 255));
      }
      if (tinted) {
        sa = Div255(sa * ta);
        sr = Div255(Div255(sr * tr) * ta), sg = Div255(Div255(sg * tg) * ta), sb = Div255(Div255(sb * tb) * ta);
      }
      if (sa == 0) continue;
      const uint32_t d = dst[px];
      if (sa >= 255) {
        dst[px] = 0xff000000u | (std::min<uint32_t>(sr, 255) << 16) | (std::min<uint32_t>(sg, 255) << 8) |
                  std::min<uint32_t>(sb, 255);
        continue;
      }
      const uint32_t inv = 255 - sa;
      const uint32_t oa = sa + Div255((d >> 24) * inv);
      const uint32_t orr = std::min<uint32_t>(255, sr + Div255(((d >> 16) & 255) * inv));
      const uint32_t og = std::min<uint32_t>(255, sg + Div255(((d >> 8) & 255) * inv));
      const uint32_t ob = std::min<uint32_t>(255, sb + Div255((d & 255) * inv));
      dst[px] = (oa << 24) | (orr << 16) | (og << 8) | ob;
    }
  }
  return true;
}

}  // namespace engine
