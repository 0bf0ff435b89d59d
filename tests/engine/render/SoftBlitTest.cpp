// The off-screen quad blitter: where each texel lands when the quad is moved, mirrored, turned
// a quarter and clipped, and how a tint and partial alpha blend over what is there.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/SoftBlit.h"

namespace {
using engine::SoftQuad;
using engine::Vector2;

// A 2 x 2 picture: red, green / blue, white (ARGB).
const uint32_t kTexels[4] = {0xffff0000u, 0xff00ff00u, 0xff0000ffu, 0xffffffffu};
constexpr uint32_t R = 0xffff0000u, G = 0xff00ff00u, B = 0xff0000ffu, W = 0xffffffffu, K = 0xff000000u;

struct Target {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
  Target() { SDL_FillRect(s, nullptr, K); }
  ~Target() { SDL_FreeSurface(s); }
  [[nodiscard]] uint32_t at(int x, int y) const {
    return static_cast<const uint32_t*>(
        s->pixels)[static_cast<size_t>(y) * static_cast<size_t>(s->pitch / 4) + static_cast<size_t>(x)];
  }
};

SoftQuad Quad(Vector2 tl, Vector2 u, Vector2 v) {
  SoftQuad q;
  q.tl = tl, q.u = u, q.v = v;
  q.pixels = kTexels;
  q.pitch = 2;
  q.src = {0, 0, 2, 2};
  return q;
}

TEST(SoftBlit, TexelsLandWhereTheQuadPutsThem) {
  struct Case {
    const char* name;
    SoftQuad quad;
    bool flipX, flipY;
    SDL_Rect clip;
    // The 2 x 2 block at (1, 1); outside it everything stays black.
    uint32_t expect[4];
  } cases[] = {
      {"moved", Quad({1, 1}, {2, 0}, {0, 2}), false, false, {0, 0, 4, 4}, {R, G, B, W}},
      {"mirrored left to right", Quad({1, 1}, {2, 0}, {0, 2}), true, false, {0, 0, 4, 4}, {G, R, W, B}},
      {"mirrored top to bottom", Quad({1, 1}, {2, 0}, {0, 2}), false, true, {0, 0, 4, 4}, {B, W, R, G}},
      {"a negative scale mirrors", Quad({3, 1}, {-2, 0}, {0, 2}), false, false, {0, 0, 4, 4}, {G, R, W, B}},
      // The top edge runs down, the left edge runs left: a quarter turn clockwise.
      {"turned a quarter", Quad({3, 1}, {0, 2}, {-2, 0}), false, false, {0, 0, 4, 4}, {B, R, W, G}},
      {"clipped to the left column", Quad({1, 1}, {2, 0}, {0, 2}), false, false, {0, 0, 2, 4}, {R, K, B, K}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Target t;
    c.quad.flipX = c.flipX, c.quad.flipY = c.flipY;
    ASSERT_TRUE(engine::BlitQuad(t.s, c.clip, c.quad));
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        bool inside = x >= 1 && x <= 2 && y >= 1 && y <= 2;
        uint32_t want = inside ? c.expect[(y - 1) * 2 + (x - 1)] : K;
        EXPECT_EQ(t.at(x, y), want) << "at " << x << "," << y;
      }
  }
}

TEST(SoftBlit, TintAndHalfAlphaBlendOverWhatIsThere) {
  Target t;
  SoftQuad q = Quad({0, 0}, {4, 0}, {0, 4});
  const uint32_t white[4] = {W, W, W, W};
  q.pixels = white;
  q.tint = {255, 0, 0, 128};  // half-transparent red over black
  ASSERT_TRUE(engine::BlitQuad(t.s, {0, 0, 4, 4}, q));
  uint32_t p = t.at(2, 2);
  EXPECT_EQ(p >> 24, 255u) << "over an opaque target the result is opaque";
  EXPECT_NEAR(static_cast<int>((p >> 16) & 255), 128, 1);
  EXPECT_EQ(p & 0xffffu, 0u);
  // Fully clear texels change nothing.
  const uint32_t clear[4] = {0, 0, 0, 0};
  q.pixels = clear;
  q.tint = {255, 255, 255, 255};
  ASSERT_TRUE(engine::BlitQuad(t.s, {0, 0, 4, 4}, q));
  EXPECT_EQ(t.at(2, 2), p);
}

TEST(SoftBlit, RefusesATargetOfAnotherFormat) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
  EXPECT_FALSE(engine::BlitQuad(s, {0, 0, 4, 4}, Quad({0, 0}, {2, 0}, {0, 2})));
  SDL_FreeSurface(s);
}

}  // namespace
