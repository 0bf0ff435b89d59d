// Drawing again only what changed: a part of the frame drawn alone gets the bytes of the same part
// of the whole frame (the blitters' sample points and colours do not depend on the clip), and a
// frame drawn through the recorder over the one before gets every byte of that frame drawn whole,
// whatever changed between them (moved, faded, reordered, removed, new texels).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/ForkJoin.h"
#include "engine/render/FrameRecorder.h"
#include "engine/render/SoftBlit.h"

namespace {
using engine::DrawCommand;
using engine::FrameRecorder;
using engine::SoftBlitPath;
using engine::SoftPicture;
using engine::SoftQuad;
using engine::Vector2;

// Checks partial redrawing by comparing pixels in two tests. The first calls the blitters
// directly, once over a whole Frame and once per rectangle of Parts(), each part in a Frame of its
// own. The second turns lists of Cmd into pixels through Canvas::Draw, which runs the recorder's
// Begin, Next, Add and Finish in that order, then draws the second list again with an unused
// recorder as the reference. Seeded texels keep the input the same from run to run. The frame is
// 200 x 136 so that tiles of 32 leave a remainder of 8 both ways.
constexpr int kW = 200, kH = 136;
// SDL_FillRect writes this value unmapped: in ARGB8888 it is red 32, green 48, blue 64, and in
// BGR888 the same bits read as red 64, green 48, blue 32.
constexpr uint32_t kGround = 0xff203040u;

// A picture of soft-edged, partly see-through texels, seeded.
std::vector<uint32_t> Texels(int w, int h, unsigned seed) {
  // The standard fixes the sequence of mt19937, so a seed gives the same texels everywhere and a
  // failing pixel can be reproduced.
  std::mt19937 rng(seed);
  std::vector<uint32_t> t(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The border test comes first: texel (0,5) is clear although its sum divides by 5, while
      // (2,3) inside gets 128 and (2,2) gets 255.
      const uint32_t a = (x == 0 || y == 0 || x == w - 1 || y == h - 1) ? 0u : (x + y) % 5 == 0 ? 128u : 255u;
      // The colour stays random even where alpha is 0, so texels are not premultiplied.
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
  // The frame owns its surface; a copy would free it twice.
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;
  [[nodiscard]] uint32_t at(int x, int y) const {
    // The pitch is in bytes and may be more than kW * 4, hence the division by the 4 bytes of a
    // pixel. Nothing checks x and y, so callers must stay inside the frame.
    return static_cast<const uint32_t*>(s->pixels)[size_t(y) * size_t(s->pitch / 4) + size_t(x)];
  }
};

// The first pixel where two frames differ inside the rectangle, or "" when none does.
std::string Differs(const Frame& a, const Frame& b, const SDL_Rect& r) {
  // The rectangle must lie inside both frames, since at() does not clip; an empty one gives "".
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x)
      if (a.at(x, y) != b.at(x, y)) {
        char text[96];
        // The frame under test goes in as a and the reference as b, so that the text reads as
        // "got, not wanted".
        std::snprintf(text, sizeof text, "at %d,%d: %08x, not %08x", x, y, a.at(x, y), b.at(x, y));
        return text;
      }
  return "";
}

// Builds the quad's edges from its fixed corner tl: u runs along the picture's width, v along its
// height. With y pointing down, positive degrees turn clockwise: at 90 degrees and scale 1, u is
// about (0, width) and v about (-height, 0).
SoftQuad Turned(const SoftPicture& p, Vector2 tl, float degrees, float scale, SDL_Color tint = {255, 255, 255, 255}) {
  const float r = degrees * 3.14159265f / 180;
  SoftQuad q;
  q.tl = tl;
  q.u = {std::cos(r) * float(p.width()) * scale, std::sin(r) * float(p.width()) * scale};
  q.v = {-std::sin(r) * float(p.height()) * scale, std::cos(r) * float(p.height()) * scale};
  // Only the address is kept, so the picture must outlive the quad, and new contents at that
  // address show through quads already made.
  q.picture = &p;
  q.src = {0, 0, p.width(), p.height()};
  q.tint = tint;
  return q;
}

// Must stay above kPicture, which reads it while being constructed; globals of one file are
// initialised in the order they are written.
const std::vector<uint32_t> kArt = Texels(61, 47, 7);
const SoftPicture kPicture(kArt.data(), 61, 47, 61);

// Rectangles of the frame drawn alone: tiles, and odd rectangles cutting through everything.
std::vector<SDL_Rect> Parts() {
  std::vector<SDL_Rect> parts;
  // Gives 7 columns by 5 rows; the last column starts at 192 and is min(32, 200 - 192) = 8 wide,
  // and the last row is 8 high likewise.
  for (int y = 0; y < kH; y += 32)
    for (int x = 0; x < kW; x += 32) parts.push_back({x, y, std::min(32, kW - x), std::min(32, kH - y)});
  parts.push_back({13, 7, 51, 90});
  // Three pixels wide, fewer than the four 32-bit pixels of an SSE2 register.
  parts.push_back({101, 3, 3, 120});
  parts.push_back({0, 60, kW, 1});
  return parts;
}

TEST(FrameParts, APartDrawnAloneIsThatPartOfTheWholeFrame) {
  // Two triangles with corners beyond the left, right and bottom edges, and corner alphas from 10
  // to 255, so clipping and blending are both at work.
  const SDL_Vertex trail[6] = {
      {{-20.3f, 10.7f}, {255, 40, 20, 250}, {0, 0}}, {{150.6f, 33.2f}, {20, 200, 90, 60}, {0, 0}},
      {{70.1f, 130.9f}, {30, 60, 255, 180}, {0, 0}}, {{90.5f, 5.5f}, {250, 250, 0, 255}, {0, 0}},
      {{230.2f, 90.1f}, {0, 255, 255, 10}, {0, 0}},  {{120.8f, 140.4f}, {255, 0, 255, 128}, {0, 0}}};
  struct Case {
    const char* name;
    // The clip is a parameter so that the whole and the part go through the same call and differ
    // in nothing else.
    std::function<void(SDL_Surface*, const SDL_Rect&, SoftBlitPath)> draw;
  } cases[] = {
      {"turned a little",
       [](SDL_Surface* s, const SDL_Rect& c, SoftBlitPath p) {
         // At 2.3 degrees the top edge drops only about 2.4 pixels over its 61.
         engine::BlitQuad(s, c, Turned(kPicture, {40.3f, 20.6f}, 2.3f, 1), 0, 1, p);
       }},
      {"turned and shrunk, faded",
       [](SDL_Surface* s, const SDL_Rect& c, SoftBlitPath p) {
         engine::BlitQuad(s, c, Turned(kPicture, {90.7f, 10.2f}, -17, 0.83f, {255, 255, 255, 140}), 0, 1, p);
       }},
      {"grown, tinted, off the left edge",
       [](SDL_Surface* s, const SDL_Rect& c, SoftBlitPath p) {
         // Spans x from -30.4 to about 114.2 (61 * 2.37 = 144.6) and y from 50.9 to about 162.3,
         // so it leaves the frame at the bottom too.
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
          // Each part needs untouched ground: see-through pixels drawn over an earlier part's
          // result would be blended twice.
          Frame alone(format);
          c.draw(alone.s, part, path);
          EXPECT_EQ(Differs(alone, whole, part), "")
              << "part " << part.x << "," << part.y << " " << part.w << "x" << part.h;
        }
      }
}

// One drawing command of a frame, filled in on the canvas it is drawn on.
struct Cmd {
  // Kept apart from fill because the recorder's Next() wants the kind before there is a command to
  // fill in.
  DrawCommand::Kind kind;
  std::function<void(DrawCommand&)> fill;
};

// A frame with SDL's software renderer over it and the textures drawn through SDL: a glyph page
// (copied one to one) and a picture SDL resamples.
struct Canvas {
  // Declared before sdl, whose initialiser uses frame.s, and so destroyed after the destructor
  // body has let the renderer go.
  Frame frame;
  SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(frame.s);
  SDL_Texture* glyphs = nullptr;
  SDL_Texture* art = nullptr;
  engine::ForkJoin team{3};
  bool threads = false;
  FrameRecorder recorder;
  Canvas() {
    glyphs = Texture(Texels(40, 20, 11), 40);
    art = Texture(Texels(16, 12, 12), 16);
  }
  ~Canvas() {
    // Textures go before their renderer: SDL_DestroyRenderer frees the ones it still has, and
    // destroying them afterwards would use freed memory.
    SDL_DestroyTexture(glyphs), SDL_DestroyTexture(art);
    SDL_DestroyRenderer(sdl);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  SDL_Texture* Texture(const std::vector<uint32_t>& texels, int w) {
    // The height follows from the texel count, 800 / 40 = 20 for the glyph page, so the count must
    // be a multiple of w.
    const int h = int(texels.size()) / w;
    SDL_Texture* t = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    SDL_UpdateTexture(t, nullptr, texels.data(), w * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
  }
  // Draws the frame through the recorder: what it answers, and the frame's pixels after.
  std::vector<SDL_Rect> Draw(const std::vector<Cmd>& cmds) {
    // One painter serves both Add and Finish, so whichever of them paints does it the same way,
    // limited to the rectangles it is handed.
    const FrameRecorder::Painter paint = [this](const DrawCommand& c, std::span<const SDL_Rect> within) {
      engine::PaintCommand(
          frame.s, sdl, [this] { return threads ? &team : nullptr; }, c, within);
    };
    recorder.Begin(kW, kH, true);
    for (const Cmd& c : cmds) {
      // The command must be filled before Add, which takes no command of its own.
      c.fill(recorder.Next(c.kind));
      recorder.Add(paint);
    }
    std::vector<SDL_Rect> rects = recorder.Finish(paint);
    // SDL may hold its drawing commands back in a batch; without the flush, Pixels() could read
    // the surface before the copies reach it.
    SDL_RenderFlush(sdl);
    return rects;
  }
  [[nodiscard]] std::vector<uint32_t> Pixels() const {
    // A packed copy, pixel (x, y) at y * kW + x, because the next Draw overwrites the same
    // surface.
    std::vector<uint32_t> p;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) p.push_back(frame.at(x, y));
    return p;
  }
};

Cmd Ground() {
  // Opaque and unblended over the whole frame, so a frame drawn whole owes nothing to the pixels
  // that were there before.
  return {DrawCommand::Kind::Fill, [](DrawCommand& d) {
            d.rect = {0, 0, float(kW), float(kH)}, d.colour = {40, 48, 32, 255}, d.blend = SDL_BLENDMODE_NONE;
          }};
}
Cmd Quad(SoftQuad q) {
  return {DrawCommand::Kind::Quad, [q](DrawCommand& d) { d.quad = q; }};
}
Cmd Triangles(std::vector<SDL_Vertex> corners) {
  return {DrawCommand::Kind::Triangles, [corners](DrawCommand& d) { d.corners = corners; }};
}
Cmd Box(SDL_FRect r, SDL_Color c) {
  return {DrawCommand::Kind::Fill, [r, c](DrawCommand& d) { d.rect = r, d.colour = c, d.blend = SDL_BLENDMODE_BLEND; }};
}
// A copy of part of a canvas's texture (which one: the member) at the place and size given.
Cmd Copy(SDL_Texture* Canvas::*texture, Canvas& on, SDL_Rect src, SDL_FRect dst, SDL_Color tint) {
  // The texture is looked up when the command is filled, through a reference to the canvas, which
  // must therefore outlive the command.
  return {DrawCommand::Kind::Copy, [&on, texture, src, dst, tint](DrawCommand& d) {
            d.texture = on.*texture, d.src = src, d.rect = dst, d.colour = tint;
          }};
}

TEST(FrameRecorder, AFrameDrawnOverTheOneBeforeGetsTheBytesOfItDrawnWhole) {
  const std::vector<SDL_Vertex> trail = {{{10.3f, 100.7f}, {255, 40, 20, 250}, {0, 0}},
                                         {{150.6f, 80.2f}, {20, 200, 90, 60}, {0, 0}},
                                         {{70.1f, 130.9f}, {30, 60, 255, 180}, {0, 0}}};
  std::vector<SDL_Vertex> bent = trail;
  bent[1].position = {153.1f, 70.4f};
  const std::vector<uint32_t> otherArt = Texels(61, 47, 8);
  // The frames' pictures: the second case by case made again in the same place.
  SoftPicture body(kArt.data(), 61, 47, 61), arm(Texels(30, 60, 9).data(), 30, 60, 30);
  // Both quads point at body and arm, so assigning a new picture to body changes what turned shows
  // while the quad itself stays equal.
  const SoftQuad turned = Turned(body, {40.3f, 20.6f}, 2.3f, 1.2f), over = Turned(arm, {80.5f, 30.2f}, -11, 1);
  SoftQuad moved = turned, faded = turned;
  moved.tl = moved.tl + Vector2{3.3f, 1.1f};
  faded.tint.a = 140;
  // An opaque part over much of the others (what it covers need not be drawn), faded or not.
  std::vector<uint32_t> solid = Texels(100, 80, 10);
  // Makes every texel opaque, the clear border of Texels() included.
  for (uint32_t& t : solid) t |= 0xff000000u;
  const SoftPicture wallArt(solid.data(), 100, 80, 100);
  const SoftQuad wall = Turned(wallArt, {30.2f, 8.7f}, 3, 1);
  SoftQuad fadedWall = wall;
  // At alpha 200 the wall lets what is under it show, so a part moving below must change the
  // result.
  fadedWall.tint.a = 200;
  SoftQuad fadedMoved = faded;
  fadedMoved.tl = fadedMoved.tl + Vector2{-17.6f, 40.2f};
  struct Case {
    const char* name;
    std::function<std::vector<Cmd>(Canvas&)> a, b;
    std::function<void(Canvas&)> between;
    bool nothingNew;  // B draws what A drew
  };
  // Wraps the middle commands in a fixed frame: ground first, then middle, trail and two glyphs.
  // With two quads in the middle, the trail is at index 3 and the first glyph at index 4, which
  // the cases below rely on.
  auto frame = [&](std::vector<Cmd> middle) {
    return [&trail, middle](Canvas& on) {
      std::vector<Cmd> f{Ground()};
      f.insert(f.end(), middle.begin(), middle.end());
      f.push_back(Triangles(trail));
      f.push_back(Copy(&Canvas::glyphs, on, {3, 2, 12, 14}, {150, 20, 12, 14}, {255, 255, 0, 255}));
      f.push_back(Copy(&Canvas::glyphs, on, {20, 4, 9, 13}, {163, 21, 9, 13}, {255, 255, 0, 255}));
      return f;
    };
  };
  const std::vector<Cmd> both{Quad(turned), Quad(over)};
  Case cases[] = {
      {"nothing changed", frame(both), frame(both), nullptr, true},
      {"a turned quad moved", frame(both), frame({Quad(moved), Quad(over)}), nullptr, false},
      {"a quad faded", frame(both), frame({Quad(faded), Quad(over)}), nullptr, false},
      {"a faded quad moved far", frame({Quad(faded), Quad(over)}), frame({Quad(fadedMoved), Quad(over)}), nullptr,
       false},
      {"a part moved under an opaque one", frame({Quad(turned), Quad(wall)}), frame({Quad(moved), Quad(wall)}), nullptr,
       false},
      {"a part moved under a faded opaque one", frame({Quad(turned), Quad(fadedWall)}),
       frame({Quad(moved), Quad(fadedWall)}), nullptr, false},
      {"a part moved over an opaque one", frame({Quad(wall), Quad(turned)}), frame({Quad(wall), Quad(moved)}), nullptr,
       false},
      {"two overlapping quads reordered", frame(both), frame({Quad(over), Quad(turned)}), nullptr, false},
      {"a quad removed", frame(both), frame({Quad(turned)}), nullptr, false},
      {"a box coming over them", frame(both),
       frame({Quad(turned), Quad(over), Box({60.5f, 40.2f, 30, 20}, {9, 9, 200, 120})}), nullptr, false},
      {"a triangle's corner moved", frame(both),
       [&](Canvas& on) {
         std::vector<Cmd> f = frame(both)(on);
         f[3] = Triangles(bent);
         return f;
       },
       nullptr, false},
      {"a glyph recoloured", frame(both),
       [&](Canvas& on) {
         std::vector<Cmd> f = frame(both)(on);
         f[4] = Copy(&Canvas::glyphs, on, {3, 2, 12, 14}, {150, 20, 12, 14}, {255, 128, 0, 255});
         return f;
       },
       nullptr, false},
      {"a picture made again with other texels in the same place", frame(both), frame(both),
       [&](Canvas&) { body = SoftPicture(otherArt.data(), 61, 47, 61); }, false},
      {"a texture's texels changed (a glyph page that grew)", frame(both), frame(both),
       [](Canvas& on) {
         const std::vector<uint32_t> more = Texels(40, 20, 21);
         // The texture's handle stays the same while its texels change, so the commands of both
         // frames are equal; TextureChanged is what tells the engine.
         SDL_UpdateTexture(on.glyphs, nullptr, more.data(), 40 * 4);
         engine::TextureChanged(on.glyphs);
       },
       false},
      {"a resampled copy under a quad that moved",
       [&](Canvas& on) {
         std::vector<Cmd> f = frame(both)(on);
         // Index 1 is just above the ground and below the quads. Stretching 16 x 12 texels to 70.3
         // x 51.7 makes SDL resample them.
         f.insert(f.begin() + 1,
                  Copy(&Canvas::art, on, {0, 0, 16, 12}, {30.5f, 10.25f, 70.3f, 51.7f}, {255, 255, 255, 200}));
         return f;
       },
       [&](Canvas& on) {
         std::vector<Cmd> f = frame({Quad(moved), Quad(over)})(on);
         f.insert(f.begin() + 1,
                  Copy(&Canvas::art, on, {0, 0, 16, 12}, {30.5f, 10.25f, 70.3f, 51.7f}, {255, 255, 255, 200}));
         return f;
       },
       nullptr, false},
  };
  for (Case& c : cases)
    for (bool threads : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (threads ? ", on threads" : ""));
      // Undoes the case that replaces body's texels; otherwise its run on threads, and the cases
      // after it, would start from the other art.
      body = SoftPicture(kArt.data(), 61, 47, 61);
      Canvas on;
      on.threads = threads;
      on.Draw(c.a(on));
      const std::vector<uint32_t> a = on.Pixels();
      // Runs after A's pixels are saved and before B is drawn; most cases have none.
      if (c.between) c.between(on);
      const std::vector<SDL_Rect> shown = on.Draw(c.b(on));
      const std::vector<uint32_t> partial = on.Pixels();
      // B drawn whole by a recorder that has seen no frame.
      FrameRecorder fresh;
      // The canvas keeps its surface and textures and loses only the recorder's memory of earlier
      // frames. The partial result had to be copied first, as this drawing lands on the same
      // pixels.
      std::swap(on.recorder, fresh);
      on.Draw(c.b(on));
      const std::vector<uint32_t> whole = on.Pixels();
      // Overlapping rectangles would count twice, so this is an upper bound on the pixels covered.
      long long area = 0;
      for (const SDL_Rect& r : shown) area += static_cast<long long>(r.w) * r.h;
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
          const size_t i = size_t(y) * kW + size_t(x);
          ASSERT_EQ(partial[i], whole[i]) << "at " << x << "," << y;
          const SDL_Point p{x, y};
          const bool inShown =
              std::any_of(shown.begin(), shown.end(), [&](const SDL_Rect& r) { return SDL_PointInRect(&p, &r); });
          // Rectangles may cover unchanged pixels, but each pixel that differs from frame A must
          // lie in one of them.
          ASSERT_TRUE(a[i] == whole[i] || inShown) << "a changed pixel not shown at " << x << "," << y;
        }
      // An unchanged frame must report no area at all; the others must stay under three quarters
      // of the frame, 20400 of 27200 pixels, or redrawing everything would pass too.
      if (c.nothingNew)
        EXPECT_EQ(area, 0) << "nothing changed, yet the frame was drawn again";
      else
        EXPECT_LT(area, static_cast<long long>(kW) * kH * 3 / 4) << "drawn again all but whole";
    }
}

}  // namespace
