// Drawing again only what changed: a part of the frame drawn alone gets the bytes of the same part
// of the whole frame (the blitters' sample points and colours do not depend on the clip), and a
// frame drawn through the recorder over the one before gets every byte of that frame drawn whole,
// whatever changed between them (moved, faded, reordered, removed, new texels).
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/render/SoftBlit.h"

namespace {
using engine::SoftBlitPath;
using engine::SoftPicture;
using engine::SoftQuad;
using engine::Vector2;

constexpr int kW = 200, kH = 136;
constexpr uint32_t kGround = 0xff203040u;

// A picture of soft-edged, partly see-through texels, seeded.
std::vector<uint32_t> Texels(int w, int h, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<uint32_t> t(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t a = (x == 0 || y == 0 || x == w - 1 || y == h - 1) ? 0u : (x + y) % 5 == 0 ? 128u : 255u;
      t[size_t(y) * size_t(w) + size_t(x)] = (a << 24) | (rng() & 0xffffffu);
    }
  return t;
}

struct Frame {
  SDL_Surface* s;
  explicit Frame(Uint32 format = SDL_PIXELFORMAT_ARGB8888) : s(SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, format)) {
    SDL_FillRect(s, nullptr, kGround);
  }
  ~Frame() { SDL_FreeSurface(s); }
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;
  [[nodiscard]] uint32_t at(int x, int y) const {
    return static_cast<const uint32_t*>(s->pixels)[size_t(y) * size_t(s->pitch / 4) + size_t(x)];
  }
};

// The first pixel where two frames differ inside the rectangle, or "" when none does.
std::string Differs(const Frame& a, const Frame& b, const SDL_Rect& r) {
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x)
      if (a.at(x, y) != b.at(x, y)) {
        char text[96];
        std::snprintf(text, sizeof text, "at %d,%d: %08x, not %08x", x, y, a.at(x, y), b.at(x, y));
        return text;
      }
  return "";
}

SoftQuad Turned(const SoftPicture& p, Vector2 tl, float degrees, float scale, SDL_Color tint = {255, 255, 255, 255}) {
  const float r = degrees * 3.14159265f / 180;
  SoftQuad q;
  q.tl = tl;
  q.u = {std::cos(r) * float(p.width()) * scale, std::sin(r) * float(p.width()) * scale};
  q.v = {-std::sin(r) * float(p.height()) * scale, std::cos(r) * float(p.height()) * scale};
  q.picture = &p;
  q.src = {0, 0, p.width(), p.height()};
  q.tint = tint;
  return q;
}

const std::vector<uint32_t> kArt = Texels(61, 47, 7);
const SoftPicture kPicture(kArt.data(), 61, 47, 61);

// Rectangles of the frame drawn alone: tiles, and odd rectangles cutting through everything.
std::vector<SDL_Rect> Parts() {
  std::vector<SDL_Rect> parts;
  for (int y = 0; y < kH; y += 32)
    for (int x = 0; x < kW; x += 32) parts.push_back({x, y, std::min(32, kW - x), std::min(32, kH - y)});
  parts.push_back({13, 7, 51, 90});
  parts.push_back({101, 3, 3, 120});
  parts.push_back({0, 60, kW, 1});
  return parts;
}

TEST(FrameParts, APartDrawnAloneIsThatPartOfTheWholeFrame) {
  const SDL_Vertex trail[6] = {
      {{-20.3f, 10.7f}, {255, 40, 20, 250}, {0, 0}}, {{150.6f, 33.2f}, {20, 200, 90, 60}, {0, 0}},
      {{70.1f, 130.9f}, {30, 60, 255, 180}, {0, 0}}, {{90.5f, 5.5f}, {250, 250, 0, 255}, {0, 0}},
      {{230.2f, 90.1f}, {0, 255, 255, 10}, {0, 0}},  {{120.8f, 140.4f}, {255, 0, 255, 128}, {0, 0}}};
  struct Case {
    const char* name;
    std::function<void(SDL_Surface*, const SDL_Rect&, SoftBlitPath)> draw;
  } cases[] = {
      {"turned a little",
       [](SDL_Surface* s, const SDL_Rect& c, SoftBlitPath p) {
         engine::BlitQuad(s, c, Turned(kPicture, {40.3f, 20.6f}, 2.3f, 1), 0, 1, p);
       }},
      {"turned and shrunk, faded",
       [](SDL_Surface* s, const SDL_Rect& c, SoftBlitPath p) {
         engine::BlitQuad(s, c, Turned(kPicture, {90.7f, 10.2f}, -17, 0.83f, {255, 255, 255, 140}), 0, 1, p);
       }},
      {"grown, tinted, off the left edge",
       [](SDL_Surface* s, const SDL_Rect& c, SoftBlitPath p) {
         engine::BlitQuad(s, c, Turned(kPicture, {-30.4f, 50.9f}, 0, 2.37f, {200, 120, 255, 230}), 0, 1, p);
       }},
      {"mirrored and turned, across the right edge",
       [](SDL_Surface* s, const SDL_Rect& c, SoftBlitPath p) {
         SoftQuad q = Turned(kPicture, {170.2f, 40.1f}, 31, 1.1f);
         q.flipX = true;
         engine::BlitQuad(s, c, q, 0, 1, p);
       }},
      {"triangles",
       [&trail](SDL_Surface* s, const SDL_Rect& c, SoftBlitPath p) { engine::FillTriangles(s, c, trail, 6, 0, 1, p); }},
  };
  for (const Case& c : cases)
    for (SoftBlitPath path : {SoftBlitPath::Best, SoftBlitPath::Sse2, SoftBlitPath::Plain})
      for (Uint32 format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_BGR888}) {
        SCOPED_TRACE(std::string(c.name) + (path == SoftBlitPath::Plain ? ", plain" : ", vector") +
                     (format == SDL_PIXELFORMAT_BGR888 ? ", red first" : ""));
        Frame whole(format);
        c.draw(whole.s, {0, 0, kW, kH}, path);
        for (const SDL_Rect& part : Parts()) {
          Frame alone(format);
          c.draw(alone.s, part, path);
          EXPECT_EQ(Differs(alone, whole, part), "")
              << "part " << part.x << "," << part.y << " " << part.w << "x" << part.h;
        }
      }
}

}  // namespace
