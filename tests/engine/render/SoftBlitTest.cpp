// The off-screen quad blitter: where each texel lands when the quad is moved, mirrored, turned
// a quarter and clipped, how a tint and partial alpha blend over what is there, and that every
// way it has of drawing (vector or plain arithmetic, in parts on several threads, the one to one
// copy) gives the same pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "engine/core/ForkJoin.h"
#include "engine/render/SoftBlit.h"

namespace {
using engine::SoftBlitPath;
using engine::SoftPicture;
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

const SoftPicture kPicture(kTexels, 2, 2, 2);

SoftQuad Quad(Vector2 tl, Vector2 u, Vector2 v, const SoftPicture* picture = &kPicture) {
  SoftQuad q;
  q.tl = tl, q.u = u, q.v = v;
  q.picture = picture;
  q.src = {0, 0, picture->width(), picture->height()};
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
  const SoftPicture whitePicture(white, 2, 2, 2);
  q.picture = &whitePicture;
  q.tint = {255, 0, 0, 128};  // half-transparent red over black
  ASSERT_TRUE(engine::BlitQuad(t.s, {0, 0, 4, 4}, q));
  uint32_t p = t.at(2, 2);
  EXPECT_EQ(p >> 24, 255u) << "over an opaque target the result is opaque";
  EXPECT_NEAR(static_cast<int>((p >> 16) & 255), 128, 1);
  EXPECT_EQ(p & 0xffffu, 0u);
  // Fully clear texels change nothing.
  const uint32_t clear[4] = {0, 0, 0, 0};
  const SoftPicture clearPicture(clear, 2, 2, 2);
  q.picture = &clearPicture;
  q.tint = {255, 255, 255, 255};
  ASSERT_TRUE(engine::BlitQuad(t.s, {0, 0, 4, 4}, q));
  EXPECT_EQ(t.at(2, 2), p);
}

TEST(SoftPicture, KnowsWhichBlocksHoldInkAndWhichAreOpaque) {
  // 20 x 12, clear but for one half-transparent texel at (9, 3) and an opaque patch over the
  // block at (16..19, 8..11).
  std::vector<uint32_t> texels(20 * 12, 0);
  texels[3 * 20 + 9] = 0x80ff4000u;
  for (int y = 8; y < 12; ++y)
    for (int x = 16; x < 20; ++x) texels[size_t(y) * 20 + size_t(x)] = 0xff102030u;
  const SoftPicture p(texels.data(), 20, 12, 20);
  EXPECT_EQ(p.texels()[3 * 20 + 9], 0x80802000u) << "colour premultiplied by its alpha";
  EXPECT_FALSE(p.MayHaveInk(0, 0, 7, 7));
  EXPECT_TRUE(p.MayHaveInk(8, 0, 8, 0)) << "the block holding (9, 3)";
  EXPECT_FALSE(p.MayHaveInk(0, 8, 15, 11));
  EXPECT_TRUE(p.MayHaveInk(0, 0, 19, 11));
  EXPECT_TRUE(p.Opaque(16, 8, 19, 11)) << "the last, partial block is wholly opaque";
  EXPECT_FALSE(p.Opaque(15, 8, 19, 11));
  EXPECT_FALSE(p.Opaque(0, 0, 7, 7)) << "clear is not opaque";
}

// A picture with every kind of texel: clear margins, a soft rim, opaque stripes, see-through
// patches; drawn over a noisy target, each way of drawing must leave the same bytes.
struct Scene {
  static constexpr int kW = 96, kH = 64, kTarget = 160;
  std::vector<uint32_t> texels;
  SoftPicture picture;
  Scene() : texels(size_t(kW) * kH) {
    std::mt19937 rng(7);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const float dx = (x - kW / 2.0f) / (kW / 2.5f), dy = (y - kH / 2.0f) / (kH / 2.5f);
        const float d = std::sqrt(dx * dx + dy * dy);
        uint32_t a = d > 1 ? 0 : d > 0.8f ? uint32_t((1 - d) * 5 * 255) : 255;
        if (x % 23 < 3 && a) a = 90;                                                // see-through stripes
        const uint32_t colour = y >= 20 && y < 44 ? 0x3366ccu : rng() & 0xffffffu;  // a band of one colour
        texels[size_t(y) * kW + size_t(x)] = (a << 24) | colour;
      }
    picture = SoftPicture(texels.data(), kW, kH, kW);
  }
  static SDL_Surface* Noise() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kTarget, kTarget, 32, SDL_PIXELFORMAT_ARGB8888);
    std::mt19937 rng(11);
    auto* p = static_cast<uint32_t*>(s->pixels);
    for (int i = 0; i < kTarget * kTarget; ++i) p[i] = rng() | (i % 3 ? 0xff000000u : 0u);
    return s;
  }
};

TEST(SoftBlit, EveryWayOfDrawingGivesTheSamePixels) {
  static const Scene scene;
  auto turned = [](float deg, float sx, float sy, Vector2 tl) {
    const float r = deg * 3.14159265f / 180;
    SoftQuad q = Quad(tl, {std::cos(r) * Scene::kW * sx, std::sin(r) * Scene::kW * sx},
                      {-std::sin(r) * Scene::kH * sy, std::cos(r) * Scene::kH * sy}, &scene.picture);
    return q;
  };
  struct Case {
    const char* name;
    SoftQuad q;
    SDL_Rect clip;
  };
  std::vector<Case> cases = {
      {"one to one on whole pixels", turned(0, 1, 1, {20, 30}), {0, 0, 160, 160}},
      {"turned", turned(17, 1, 1, {40, 10}), {0, 0, 160, 160}},
      {"turned back and stretched", turned(-33, 1.4f, 0.7f, {30, 60}), {0, 0, 160, 160}},
      {"shrunk", turned(5, 0.45f, 0.6f, {70, 70}), {0, 0, 160, 160}},
      {"half off the target", turned(60, 1.2f, 1.2f, {130, -20}), {0, 0, 160, 160}},
      {"clipped", turned(12, 1, 1, {20, 30}), {35, 40, 50, 37}},
  };
  Case mirrored{"mirrored and tinted", turned(-8, 1.1f, 1, {25, 40}), {0, 0, 160, 160}};
  mirrored.q.flipX = true, mirrored.q.tint = {255, 160, 40, 255};
  cases.push_back(mirrored);
  Case faded{"faded", turned(3, 1, 1, {10, 10}), {0, 0, 160, 160}};
  faded.q.tint = {255, 255, 255, 120};
  cases.push_back(faded);
  Case exactFaded{"one to one, faded and tinted", turned(0, 1, 1, {21, 33}), {0, 0, 160, 160}};
  exactFaded.q.tint = {200, 255, 90, 140};
  cases.push_back(exactFaded);
  Case exactFadedOnly{"one to one, faded", turned(0, 1, 1, {22, 31}), {0, 0, 160, 160}};
  exactFadedOnly.q.tint = {255, 255, 255, 150};
  cases.push_back(exactFadedOnly);
  Case shrunkFaded{"shrunk and faded", turned(-11, 0.8f, 0.9f, {50, 20}), {0, 0, 160, 160}};
  shrunkFaded.q.tint = {255, 255, 255, 77};
  cases.push_back(shrunkFaded);
  Case sub{"a region of the picture", turned(24, 1, 1, {40, 40}), {0, 0, 160, 160}};
  sub.q.src = {10, 5, 60, 50};
  cases.push_back(sub);
  engine::ForkJoin team(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SDL_Surface* plain = Scene::Noise();
    SDL_Surface* sse2 = Scene::Noise();
    SDL_Surface* best = Scene::Noise();
    SDL_Surface* threaded = Scene::Noise();
    SDL_Surface* shared = Scene::Noise();
    const SDL_Surface* before = Scene::Noise();
    ASSERT_TRUE(engine::BlitQuad(plain, c.clip, c.q, 0, 1, SoftBlitPath::Plain));
    ASSERT_TRUE(engine::BlitQuad(sse2, c.clip, c.q, 0, 1, SoftBlitPath::Sse2));
    ASSERT_TRUE(engine::BlitQuad(best, c.clip, c.q));
    team.Run([&](int part) { engine::BlitQuad(threaded, c.clip, c.q, part, team.parts()); });
    engine::SoftBandQueue bands;
    team.RunShared([&](int) { engine::BlitQuad(shared, c.clip, c.q, bands); });
    const size_t bytes = size_t(Scene::kTarget) * size_t(plain->pitch);
    EXPECT_NE(std::memcmp(plain->pixels, before->pixels, bytes), 0) << "something was drawn";
    EXPECT_EQ(std::memcmp(plain->pixels, sse2->pixels, bytes), 0) << "SSE2 and plain arithmetic differ";
    EXPECT_EQ(std::memcmp(plain->pixels, best->pixels, bytes), 0) << "the best vector and plain arithmetic differ";
    EXPECT_EQ(std::memcmp(plain->pixels, threaded->pixels, bytes), 0) << "drawing in parts differs";
    EXPECT_EQ(std::memcmp(plain->pixels, shared->pixels, bytes), 0) << "drawing in bands taken as they come differs";
    for (SDL_Surface* s : {plain, sse2, best, threaded, shared, const_cast<SDL_Surface*>(before)}) SDL_FreeSurface(s);
  }
  // The one to one copy is the bilinear quad sampled at texel centres.
  SDL_Surface* exact = Scene::Noise();
  SDL_Surface* nudged = Scene::Noise();
  SoftQuad q = turned(0, 1, 1, {20, 30});
  ASSERT_TRUE(engine::BlitQuad(exact, {0, 0, 160, 160}, q));
  q.tl.x -= 1e-3f;  // off whole pixels: the general path, sampling the same texels
  ASSERT_TRUE(engine::BlitQuad(nudged, {0, 0, 160, 160}, q));
  EXPECT_EQ(std::memcmp(exact->pixels, nudged->pixels, size_t(Scene::kTarget) * size_t(exact->pitch)), 0);
  SDL_FreeSurface(exact);
  SDL_FreeSurface(nudged);
}

TEST(SoftBlit, AFlatColourStaysExactlyThatColourWhenTurnedOrTinted) {
  std::vector<uint32_t> flat(64 * 64, 0xff3366ccu);
  const SoftPicture picture(flat.data(), 64, 64, 64);
  for (SDL_Color tint : {SDL_Color{255, 255, 255, 255}, SDL_Color{255, 128, 0, 255}}) {
    SDL_Surface* s = Scene::Noise();
    SoftQuad q = Quad({60, 20}, {60, 30}, {-30, 60}, &picture);
    q.tint = tint;
    ASSERT_TRUE(engine::BlitQuad(s, {0, 0, Scene::kTarget, Scene::kTarget}, q));
    const uint32_t want = 0xff000000u | (((0x33u * tint.r + 127) / 255) << 16) | (((0x66u * tint.g + 127) / 255) << 8) |
                          ((0xccu * tint.b + 127) / 255);
    // Well inside the turned square every pixel is the colour itself.
    for (int y = 50; y < 70; ++y)
      for (int x = 55; x < 75; ++x)
        EXPECT_EQ(static_cast<const uint32_t*>(s->pixels)[size_t(y) * size_t(s->pitch / 4) + size_t(x)], want)
            << "at " << x << "," << y;
    SDL_FreeSurface(s);
  }
}

// Plain-colour triangles: a square of two triangles fills each pixel once; colours run across;
// drawn plainly, with vectors or in parts, the same bytes.
TEST(SoftFill, TwoTrianglesFillASquareOncePixelByPixel) {
  Target t;
  const SDL_Color half{255, 255, 255, 128};
  const SDL_Vertex square[6] = {{{1, 1}, half, {}}, {{3, 1}, half, {}}, {{3, 3}, half, {}},
                                {{3, 3}, half, {}}, {{1, 3}, half, {}}, {{1, 1}, half, {}}};
  ASSERT_TRUE(engine::FillTriangles(t.s, {0, 0, 4, 4}, square, 6));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      const bool inside = x >= 1 && x <= 2 && y >= 1 && y <= 2;
      const uint32_t p = t.at(x, y);
      if (!inside) {
        EXPECT_EQ(p, K) << "at " << x << "," << y;
        continue;
      }
      EXPECT_EQ(p >> 24, 255u) << "at " << x << "," << y;
      EXPECT_NEAR(static_cast<int>(p & 255), 128, 1) << "blended once at " << x << "," << y;
    }
}

TEST(SoftFill, ColoursRunAcrossAndEveryWayGivesTheSameBytes) {
  const SDL_Color red{255, 0, 0, 255}, blue{0, 0, 255, 255}, clearGreen{0, 255, 0, 60};
  const SDL_Vertex tris[9] = {
      {{0, 0}, red, {}},          {{150, 10}, blue, {}}, {{20, 140}, red, {}},  // a gradient
      {{30, 20}, clearGreen, {}}, {{130, 90}, red, {}},  {{60, 150}, blue, {}},
      {{-40, 70}, blue, {}},      {{200, 60}, blue, {}}, {{80, 75}, red, {}},  // reaching off the target
  };
  SDL_Surface* plain = Scene::Noise();
  SDL_Surface* best = Scene::Noise();
  SDL_Surface* parts = Scene::Noise();
  ASSERT_TRUE(engine::FillTriangles(plain, {0, 0, 160, 160}, tris, 9, 0, 1, SoftBlitPath::Plain));
  ASSERT_TRUE(engine::FillTriangles(best, {0, 0, 160, 160}, tris, 9));
  for (int part = 0; part < 3; ++part) engine::FillTriangles(parts, {0, 0, 160, 160}, tris, 9, part, 3);
  const size_t bytes = size_t(Scene::kTarget) * size_t(plain->pitch);
  EXPECT_EQ(std::memcmp(plain->pixels, best->pixels, bytes), 0);
  EXPECT_EQ(std::memcmp(plain->pixels, parts->pixels, bytes), 0);
  // Near the red corner the first triangle is red, near the blue one blue.
  auto at = [&](int x, int y) {
    return static_cast<const uint32_t*>(best->pixels)[size_t(y) * size_t(best->pitch / 4) + size_t(x)];
  };
  EXPECT_GT((at(3, 3) >> 16) & 255, 220u);
  EXPECT_LT(at(3, 3) & 255, 40u);
  EXPECT_GT(at(135, 12) & 255, 200u);
  for (SDL_Surface* s : {plain, best, parts}) SDL_FreeSurface(s);
}

TEST(SoftBlit, RefusesATargetOfAnotherFormat) {
  for (Uint32 format : {SDL_PIXELFORMAT_RGBA8888, SDL_PIXELFORMAT_BGRA8888, SDL_PIXELFORMAT_RGB565}) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, format);
    EXPECT_FALSE(engine::BlitQuad(s, {0, 0, 4, 4}, Quad({0, 0}, {2, 0}, {0, 2}))) << SDL_GetPixelFormatName(format);
    SDL_FreeSurface(s);
  }
}

// A frame whose bytes are red, green, blue, alpha (the page's canvas order) with pictures in that
// order: every pixel is the one an ARGB frame gets, red and blue changing places, tints and
// coloured triangles included.
TEST(SoftBlit, AFrameInRedFirstOrderGetsTheSamePixelsWithRedAndBlueSwapped) {
  static const Scene scene;
  auto swap = [](uint32_t p) { return (p & 0xff00ff00u) | ((p >> 16) & 0xffu) | ((p & 0xffu) << 16); };
  std::vector<uint32_t> swapped(scene.texels.size());
  std::transform(scene.texels.begin(), scene.texels.end(), swapped.begin(), swap);
  const SoftPicture redFirst(swapped.data(), Scene::kW, Scene::kH, Scene::kW);
  SDL_Surface* argb = Scene::Noise();
  SDL_Surface* abgr = SDL_CreateRGBSurfaceWithFormat(0, Scene::kTarget, Scene::kTarget, 32, SDL_PIXELFORMAT_ABGR8888);
  const size_t pixels = size_t(Scene::kTarget) * size_t(Scene::kTarget);
  std::transform(static_cast<const uint32_t*>(argb->pixels), static_cast<const uint32_t*>(argb->pixels) + pixels,
                 static_cast<uint32_t*>(abgr->pixels), swap);
  const SDL_Rect all{0, 0, Scene::kTarget, Scene::kTarget};
  const float r = 14 * 3.14159265f / 180;
  SoftQuad turned = Quad({40, 10}, {std::cos(r) * Scene::kW, std::sin(r) * Scene::kW},
                         {-std::sin(r) * Scene::kH, std::cos(r) * Scene::kH}, &scene.picture);
  turned.tint = {255, 150, 40, 200};
  SoftQuad exact = Quad({20, 70}, {Scene::kW, 0}, {0, Scene::kH}, &scene.picture);
  exact.tint = {90, 255, 200, 255};
  const SDL_Color red{255, 0, 0, 255}, clearBlue{20, 60, 255, 90};
  const SDL_Vertex tris[3] = {{{0, 0}, red, {}}, {{150, 30}, clearBlue, {}}, {{30, 150}, red, {}}};
  for (SoftQuad q : {turned, exact}) {
    ASSERT_TRUE(engine::BlitQuad(argb, all, q));
    q.picture = &redFirst;
    ASSERT_TRUE(engine::BlitQuad(abgr, all, q));
  }
  ASSERT_TRUE(engine::FillTriangles(argb, all, tris, 3));
  ASSERT_TRUE(engine::FillTriangles(abgr, all, tris, 3));
  int differ = 0;
  for (size_t i = 0; i < pixels; ++i)
    differ += swap(static_cast<const uint32_t*>(argb->pixels)[i]) != static_cast<const uint32_t*>(abgr->pixels)[i];
  EXPECT_EQ(differ, 0);
  SDL_FreeSurface(argb);
  SDL_FreeSurface(abgr);
}

}  // namespace

// Glyph coverage (straight white texels, ink in their alpha) laid one to one in a tint gets the
// bytes of SDL's own copy of the same texels with that colour and alpha modulation, on a frame in
// either order, clipped or not.
TEST(SoftCoverage, GlyphsGetTheBytesOfSdlsModulatedCopy) {
  constexpr int kW = 64, kH = 16;
  SDL_Surface* page = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_TRUE(page);
  std::mt19937 random(7);
  for (int y = 0; y < kH; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(page->pixels) + size_t(y) * size_t(page->pitch));
    for (int x = 0; x < kW; ++x) {
      // Every coverage from clear to full, and some at random.
      const uint32_t cover = y < 4 ? uint32_t(x * 4 + y) & 0xff : random() & 0xff;
      row[x] = SDL_MapRGBA(page->format, 255, 255, 255, Uint8(cover));
    }
  }
  SDL_SetSurfaceBlendMode(page, SDL_BLENDMODE_BLEND);
  struct Case {
    Uint32 format;
    SDL_Color tint;
    SDL_Rect clip;
    int slack = 0;  // levels a byte may differ by
  };
  const SDL_Rect whole{0, 0, 80, 24};
  const Case cases[] = {
      {SDL_PIXELFORMAT_ARGB8888, {255, 255, 255, 255}, whole},
      {SDL_PIXELFORMAT_ARGB8888, {255, 255, 255, 128}, whole},
      {SDL_PIXELFORMAT_ARGB8888, {40, 200, 90, 255}, whole},
      {SDL_PIXELFORMAT_ARGB8888, {250, 20, 120, 77}, whole},
      {SDL_PIXELFORMAT_RGB888, {255, 240, 200, 255}, whole},
      {SDL_PIXELFORMAT_ARGB8888, {10, 20, 30, 200}, {9, 5, 30, 7}},
      // Copied between frames of one order unmodulated, SDL blends with its vector instructions,
      // rounding each of the two products down.
      {SDL_PIXELFORMAT_ABGR8888, {255, 255, 255, 255}, whole, 2},
      {SDL_PIXELFORMAT_ABGR8888, {250, 20, 120, 77}, whole},
      {SDL_PIXELFORMAT_BGR888, {40, 200, 90, 255}, {0, 0, 20, 24}},
  };
  for (const Case& c : cases) {
    SDL_Surface* frames[2];
    for (SDL_Surface*& f : frames) {
      f = SDL_CreateRGBSurfaceWithFormat(0, 80, 24, 32, c.format);
      ASSERT_TRUE(f);
      std::mt19937 under(3);
      for (int y = 0; y < f->h; ++y)
        for (int x = 0; x < f->w; ++x)
          reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(f->pixels) + size_t(y) * size_t(f->pitch))[x] =
              SDL_MapRGBA(f->format, Uint8(under()), Uint8(under()), Uint8(under()), 255);
    }
    const SDL_Rect src{3, 1, 50, 14};
    SDL_Rect at{11, 6, src.w, src.h};
    SDL_SetSurfaceColorMod(page, c.tint.r, c.tint.g, c.tint.b);
    SDL_SetSurfaceAlphaMod(page, c.tint.a);
    SDL_SetClipRect(frames[0], &c.clip);
    ASSERT_EQ(SDL_BlitSurface(page, &src, frames[0], &at), 0);
    ASSERT_TRUE(engine::BlitCoverage(frames[1], c.clip, page, src, 11, 6, c.tint));
    long differ = 0;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 80 * 4; ++x) {
        const int sdl = static_cast<uint8_t*>(frames[0]->pixels)[size_t(y) * size_t(frames[0]->pitch) + size_t(x)];
        const int ours = static_cast<uint8_t*>(frames[1]->pixels)[size_t(y) * size_t(frames[1]->pitch) + size_t(x)];
        differ += std::abs(sdl - ours) > c.slack;
      }
    EXPECT_EQ(differ, 0) << SDL_GetPixelFormatName(c.format) << " tint " << int(c.tint.r) << "," << int(c.tint.g) << ","
                         << int(c.tint.b) << "," << int(c.tint.a);
    for (SDL_Surface* f : frames) SDL_FreeSurface(f);
  }
  SDL_FreeSurface(page);
  // Not a frame the blitters draw on.
  SDL_Surface* other = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 16, SDL_PIXELFORMAT_RGB565);
  SDL_Surface* small = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
  EXPECT_FALSE(engine::BlitCoverage(other, {0, 0, 8, 8}, small, {0, 0, 8, 8}, 0, 0, {255, 255, 255, 255}));
  SDL_FreeSurface(other);
  SDL_FreeSurface(small);
}
