#include "engine/render/FrameRecorder.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <span>

#include "engine/core/ForkJoin.h"

namespace engine {
namespace {
// Work (output pixels) below which a quad or a batch of triangles is drawn on one thread.
constexpr float kSplitArea = 16384;
// The triangle filler's cost of a row, in pixels.
constexpr float kRowCost = 16;

constexpr uint64_t kSeed = 0x6a09e667f3bcc909ull;
inline uint64_t Mix(uint64_t h, uint64_t v) {
  h = (h ^ v) * 0x9e3779b97f4a7c15ull;
  return h ^ (h >> 29);
}
inline uint64_t Bits(float f) { return std::bit_cast<uint32_t>(f); }
inline uint64_t Bits(double d) { return std::bit_cast<uint64_t>(d); }
inline uint64_t Bits(const SDL_Rect& r) {
  return Mix(Mix(Mix(uint32_t(r.x), uint32_t(r.y)), uint32_t(r.w)), uint32_t(r.h));
}
inline uint64_t Bits(SDL_Color c) {
  return uint64_t(c.r) | uint64_t(c.g) << 8 | uint64_t(c.b) << 16 | uint64_t(c.a) << 24;
}

std::atomic<uint64_t> nextTexture{1};

// Pixels whose x runs from floor(x0) - 1 to ceil(x1) + 1, likewise y: what a drawing within the
// real rectangle x0..x1, y0..y1 may touch, whichever way its edges are rounded.
SDL_Rect Around(float x0, float y0, float x1, float y1) {
  const float lo = -(1 << 28), hi = 1 << 28;
  const int l = static_cast<int>(std::floor(std::clamp(x0, lo, hi))) - 1;
  const int t = static_cast<int>(std::floor(std::clamp(y0, lo, hi))) - 1;
  const int r = static_cast<int>(std::ceil(std::clamp(x1, lo, hi))) + 1;
  const int b = static_cast<int>(std::ceil(std::clamp(y1, lo, hi))) + 1;
  return {l, t, r - l, b - t};
}
SDL_Rect AroundCorners(const SDL_Vertex* v, size_t n) {
  if (n == 0) return {0, 0, 0, 0};
  float x0 = v[0].position.x, x1 = x0, y0 = v[0].position.y, y1 = y0;
  for (size_t i = 1; i < n; ++i)
    x0 = std::min(x0, v[i].position.x), x1 = std::max(x1, v[i].position.x), y0 = std::min(y0, v[i].position.y),
    y1 = std::max(y1, v[i].position.y);
  return Around(x0, y0, x1, y1);
}

// A command's bounds, hash and whether it is exact, worked out from what it draws.
void Describe(DrawCommand& c, int width, int height) {
  uint64_t h = Mix(Mix(kSeed, uint64_t(c.kind)), Bits(c.clip));
  SDL_Rect extent{0, 0, 0, 0};
  c.exact = true;
  switch (c.kind) {
    case DrawCommand::Kind::Quad: {
      const SoftQuad& q = c.quad;
      const Vector2 p[3] = {q.tl + q.u, q.tl + q.v, q.tl + q.u + q.v};
      float x0 = q.tl.x, x1 = x0, y0 = q.tl.y, y1 = y0;
      for (const Vector2& o : p)
        x0 = std::min(x0, o.x), x1 = std::max(x1, o.x), y0 = std::min(y0, o.y), y1 = std::max(y1, o.y);
      extent = Around(x0, y0, x1, y1);
      for (float f : {q.tl.x, q.tl.y, q.u.x, q.u.y, q.v.x, q.v.y}) h = Mix(h, Bits(f));
      h = Mix(Mix(Mix(h, q.picture ? q.picture->serial() : 0), Bits(q.src)), Bits(q.tint));
      h = Mix(h, uint64_t(q.flipX) | uint64_t(q.flipY) << 1);
      break;
    }
    case DrawCommand::Kind::Triangles:
    case DrawCommand::Kind::Geometry: {
      extent = AroundCorners(c.corners.data(), c.corners.size());
      for (const SDL_Vertex& v : c.corners)
        h = Mix(Mix(Mix(Mix(Mix(h, Bits(v.position.x)), Bits(v.position.y)), Bits(v.color)), Bits(v.tex_coord.x)),
                Bits(v.tex_coord.y));
      for (int i : c.indices) h = Mix(h, uint32_t(i));
      if (c.kind == DrawCommand::Kind::Geometry) {
        // SDL's own triangles: their pixels may follow the clip.
        c.exact = false;
        h = Mix(h, c.texture ? TextureSerial(c.texture) : 0);
      }
      break;
    }
    case DrawCommand::Kind::Fill:
    case DrawCommand::Kind::Copy: {
      const SDL_FRect& r = c.rect;
      if (c.kind == DrawCommand::Kind::Copy && c.angle != 0) {
        // Turned about its centre: within the circle through its corners.
        const float cx = r.x + r.w / 2, cy = r.y + r.h / 2, radius = std::hypot(r.w, r.h) / 2 + 1;
        extent = Around(cx - radius, cy - radius, cx + radius, cy + radius);
      } else {
        extent = Around(r.x, r.y, r.x + std::max(r.w, 1.0f), r.y + std::max(r.h, 1.0f));
      }
      for (float f : {r.x, r.y, r.w, r.h}) h = Mix(h, Bits(f));
      h = Mix(Mix(h, Bits(c.colour)), uint64_t(c.blend));
      if (c.kind == DrawCommand::Kind::Copy) {
        SDL_BlendMode blend = SDL_BLENDMODE_NONE;
        SDL_ScaleMode scale = SDL_ScaleModeNearest;
        if (c.texture) SDL_GetTextureBlendMode(c.texture, &blend), SDL_GetTextureScaleMode(c.texture, &scale);
        h = Mix(Mix(Mix(Mix(Mix(h, c.texture ? TextureSerial(c.texture) : 0), Bits(c.src)), Bits(c.angle)),
                    uint64_t(c.flip)),
                uint64_t(blend) << 8 | uint64_t(scale));
        // A copy of whole texels onto whole pixels is laid texel by texel; others are resampled
        // from where SDL's clip cuts them.
        c.exact = c.angle == 0 && c.flip == SDL_FLIP_NONE && r.w == float(c.src.w) && r.h == float(c.src.h) &&
                  r.x == std::floor(r.x) && r.y == std::floor(r.y);
      }
      break;
    }
    case DrawCommand::Kind::Coverage: {
      const SDL_FRect& r = c.rect;
      extent = {static_cast<int>(r.x), static_cast<int>(r.y), c.src.w, c.src.h};
      h = Mix(Mix(Mix(Mix(Mix(Mix(h, reinterpret_cast<uintptr_t>(c.texels)), c.serial), Bits(c.src)), Bits(r.x)),
                  Bits(r.y)),
              Bits(c.colour));
      break;
    }
  }
  const SDL_Rect frame{0, 0, width, height};
  SDL_Rect inside{0, 0, 0, 0};
  if (!SDL_IntersectRect(&c.clip, &frame, &inside) || !SDL_IntersectRect(&extent, &inside, &c.bounds))
    c.bounds = {0, 0, 0, 0};
  c.hash = h;
}

}  // namespace

uint64_t TextureSerial(SDL_Texture* texture) {
  if (!texture) return 0;
  auto serial = reinterpret_cast<uintptr_t>(SDL_GetTextureUserData(texture));
  if (serial == 0) {
    serial = static_cast<uintptr_t>(nextTexture.fetch_add(1, std::memory_order_relaxed));
    SDL_SetTextureUserData(texture, reinterpret_cast<void*>(serial));
  }
  return serial;
}

void TextureChanged(SDL_Texture* texture) {
  if (texture)
    SDL_SetTextureUserData(
        texture, reinterpret_cast<void*>(static_cast<uintptr_t>(nextTexture.fetch_add(1, std::memory_order_relaxed))));
}

bool PaintCommand(SDL_Surface* target, SDL_Renderer* sdl, const std::function<ForkJoin*()>& team, const DrawCommand& c,
                  std::span<const SDL_Rect> within) {
  const std::span<const SDL_Rect> clips = within.empty() ? std::span<const SDL_Rect>(&c.clip, 1) : within;
  auto setClip = [&](const SDL_Rect& r) {
    if (!within.empty()) SDL_RenderSetClipRect(sdl, &r);
  };
  // Each thread of the team goes through the clips in turn (they do not overlap, so threads may
  // draw in different ones at once).
  auto threadsFor = [&](float work) {
    ForkJoin* threads = work >= kSplitArea && team ? team() : nullptr;
    return threads && threads->parts() >= 2 ? threads : nullptr;
  };
  // The blitters write the target's pixels themselves: what SDL has queued before lands first.
  if (sdl && (c.kind == DrawCommand::Kind::Quad || c.kind == DrawCommand::Kind::Triangles ||
              c.kind == DrawCommand::Kind::Coverage))
    SDL_RenderFlush(sdl);
  switch (c.kind) {
    case DrawCommand::Kind::Quad: {
      const float area = std::abs(c.quad.u.x * c.quad.v.y - c.quad.u.y * c.quad.v.x);
      float work = 0;
      for (const SDL_Rect& r : clips) work += std::min(area, float(r.w) * float(r.h));
      ForkJoin* threads = threadsFor(work);
      std::vector<SoftBandQueue> bands(clips.size());
      auto draw = [&] {
        bool ok = true;
        for (size_t i = 0; i < clips.size(); ++i) ok = BlitQuad(target, clips[i], c.quad, bands[i]) && ok;
        return ok;
      };
      if (!threads) return draw();
      bool drawn = false;
      threads->RunShared([&](int part) {
        const bool ok = draw();
        if (part == 0) drawn = ok;
      });
      return drawn;
    }
    case DrawCommand::Kind::Triangles: {
      // Each triangle's pixels and rows decide the threads.
      float area = 0;
      for (size_t i = 0; i + 2 < c.corners.size(); i += 3) {
        const SDL_FPoint &a = c.corners[i].position, &b = c.corners[i + 1].position, &d = c.corners[i + 2].position;
        area += std::abs((b.x - a.x) * (d.y - a.y) - (d.x - a.x) * (b.y - a.y)) / 2 +
                kRowCost * (std::max({a.y, b.y, d.y}) - std::min({a.y, b.y, d.y}));
      }
      float work = 0;
      for (const SDL_Rect& r : clips) work += std::min(area, float(r.w) * float(r.h) + kRowCost * float(r.h));
      ForkJoin* threads = threadsFor(work);
      const int parts = threads ? threads->parts() : 1;
      auto draw = [&](int part) {
        bool ok = true;
        for (const SDL_Rect& r : clips)
          ok = FillTriangles(target, r, c.corners.data(), c.corners.size(), part, parts) && ok;
        return ok;
      };
      if (!threads) return draw(0);
      bool drawn = false;
      threads->Run([&](int part) {
        const bool ok = draw(part);
        if (part == 0) drawn = ok;
      });
      return drawn;
    }
    case DrawCommand::Kind::Fill:
      SDL_SetRenderDrawBlendMode(sdl, c.blend);
      SDL_SetRenderDrawColor(sdl, c.colour.r, c.colour.g, c.colour.b, c.colour.a);
      for (const SDL_Rect& r : clips) setClip(r), SDL_RenderFillRectF(sdl, &c.rect);
      return true;
    case DrawCommand::Kind::Copy:
      SDL_SetTextureColorMod(c.texture, c.colour.r, c.colour.g, c.colour.b);
      SDL_SetTextureAlphaMod(c.texture, c.colour.a);
      for (const SDL_Rect& r : clips)
        setClip(r),
            SDL_RenderCopyExF(sdl, c.texture, &c.src, &c.rect, c.angle, nullptr, static_cast<SDL_RendererFlip>(c.flip));
      return true;
    case DrawCommand::Kind::Coverage: {
      bool ok = true;
      for (const SDL_Rect& r : clips)
        ok = BlitCoverage(target, r, c.texels, c.src, static_cast<int>(c.rect.x), static_cast<int>(c.rect.y),
                          c.colour) &&
             ok;
      return ok;
    }
    case DrawCommand::Kind::Geometry:
      if (c.texture) SDL_SetTextureColorMod(c.texture, 255, 255, 255), SDL_SetTextureAlphaMod(c.texture, 255);
      for (const SDL_Rect& r : clips)
        setClip(r), SDL_RenderGeometry(sdl, c.texture, c.corners.data(), static_cast<int>(c.corners.size()),
                                       c.indices.data(), static_cast<int>(c.indices.size()));
      return true;
  }
  return false;
}

void FrameRecorder::Begin(int width, int height, bool record) {
  if (width != w_ || height != h_) last_.clear();
  w_ = std::max(0, width), h_ = std::max(0, height);
  cols_ = (w_ + kTile - 1) / kTile, rows_ = (h_ + kTile - 1) / kTile;
  recording_ = record;
  count_ = 0;
  if (!record) last_.clear();
}

DrawCommand& FrameRecorder::Next(DrawCommand::Kind kind) {
  if (count_ == commands_.size()) commands_.emplace_back();
  DrawCommand& c = commands_[count_];
  c.kind = kind;
  c.clip = {0, 0, w_, h_};
  c.quad = SoftQuad{};
  c.corners.clear(), c.indices.clear();
  c.rect = {0, 0, 0, 0};
  c.colour = {255, 255, 255, 255};
  c.blend = SDL_BLENDMODE_NONE;
  c.texture = nullptr;
  c.src = {0, 0, 0, 0};
  c.angle = 0, c.flip = SDL_FLIP_NONE;
  c.texels = nullptr, c.serial = 0;
  return c;
}

void FrameRecorder::Add(const Painter& paint) {
  if (count_ == commands_.size()) return;  // no Next
  DrawCommand& c = commands_[count_];
  if (!recording_) {
    paint(c, {});
    return;
  }
  Describe(c, w_, h_);
  ++count_;
}

void FrameRecorder::Flush(const Painter& paint) {
  if (!recording_) return;
  for (size_t i = 0; i < count_; ++i) paint(commands_[i], std::span<const SDL_Rect>(&commands_[i].clip, 1));
  count_ = 0;
  recording_ = false;
  last_.clear();
}

namespace {
// The texels of the quad's region that its pixels inside the output rectangle r sample, with
// their bilinear neighbours and a margin for rounding (false: none), and whether every pixel of
// r lies inside the quad.
bool TexelsUnder(const SoftQuad& q, const SDL_Rect& r, SDL_Rect& texels, bool& inside) {
  inside = false;
  const SoftPicture* pic = q.picture;
  const float det = q.u.x * q.v.y - q.u.y * q.v.x;
  if (!pic || std::abs(det) < 1e-6f) return false;
  const float su0 = float(q.flipX ? q.src.x + q.src.w : q.src.x), du = float(q.flipX ? -q.src.w : q.src.w);
  const float sv0 = float(q.flipY ? q.src.y + q.src.h : q.src.y), dv = float(q.flipY ? -q.src.h : q.src.h);
  float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  bool first = true, within = true;
  // The corners a pixel beyond the rectangle (the quad's own edges are found to within a fraction).
  const float l = float(r.x) - 1, t = float(r.y) - 1, rr = float(r.x + r.w) + 1, b = float(r.y + r.h) + 1;
  for (const Vector2 p : {Vector2{l, t}, Vector2{rr, t}, Vector2{l, b}, Vector2{rr, b}}) {
    const Vector2 d = p - q.tl;
    const float a = (d.x * q.v.y - d.y * q.v.x) / det, bb = (q.u.x * d.y - q.u.y * d.x) / det;
    within = within && a >= 0 && a <= 1 && bb >= 0 && bb <= 1;
    const float tx = su0 + a * du, ty = sv0 + bb * dv;
    if (first) x0 = x1 = tx, y0 = y1 = ty, first = false;
    x0 = std::min(x0, tx), x1 = std::max(x1, tx), y0 = std::min(y0, ty), y1 = std::max(y1, ty);
  }
  const float lo = -(1 << 28), hi = 1 << 28;
  const int tx0 = std::max({0, q.src.x, static_cast<int>(std::floor(std::clamp(x0, lo, hi))) - 2});
  const int tx1 =
      std::min({pic->width() - 1, q.src.x + q.src.w - 1, static_cast<int>(std::ceil(std::clamp(x1, lo, hi))) + 2});
  const int ty0 = std::max({0, q.src.y, static_cast<int>(std::floor(std::clamp(y0, lo, hi))) - 2});
  const int ty1 =
      std::min({pic->height() - 1, q.src.y + q.src.h - 1, static_cast<int>(std::ceil(std::clamp(y1, lo, hi))) + 2});
  if (tx0 > tx1 || ty0 > ty1) return false;
  texels = {tx0, ty0, tx1 - tx0 + 1, ty1 - ty0 + 1};
  inside = within;
  return true;
}

// Whether the quad may lay any ink inside the output rectangle r: the texels its pixels there
// sample hold some. Clear samples leave the output as it is.
bool MayInk(const SoftQuad& q, const SDL_Rect& r) {
  SDL_Rect t;
  bool inside = false;
  return TexelsUnder(q, r, t, inside) && q.picture->MayHaveInk(t.x, t.y, t.x + t.w - 1, t.y + t.h - 1);
}

// Whether the command sets every pixel of the tile whatever lay under it (what was drawn there
// before it need not be drawn): a quad of opaque texels, unfaded, over all of it, or an opaque
// fill.
bool Covers(const DrawCommand& c, const SDL_Rect& tile) {
  SDL_Rect in;
  if (!SDL_IntersectRect(&c.clip, &tile, &in) || !SDL_RectEquals(&in, &tile)) return false;
  if (c.kind == DrawCommand::Kind::Fill) {
    // A pixel's margin where the rectangle's edges are not whole (SDL rounds them).
    auto before = [](float edge, int at) {
      return edge <= float(at) - 1 || (edge == std::floor(edge) && edge <= float(at));
    };
    auto after = [](float edge, int at) {
      return edge >= float(at) + 1 || (edge == std::floor(edge) && edge >= float(at));
    };
    return c.blend == SDL_BLENDMODE_NONE && before(c.rect.x, tile.x) && before(c.rect.y, tile.y) &&
           after(c.rect.x + c.rect.w, tile.x + tile.w) && after(c.rect.y + c.rect.h, tile.y + tile.h);
  }
  if (c.kind != DrawCommand::Kind::Quad || c.quad.tint.a != 255) return false;
  SDL_Rect t;
  bool inside = false;
  return TexelsUnder(c.quad, tile, t, inside) && inside &&
         c.quad.picture->Opaque(t.x, t.y, t.x + t.w - 1, t.y + t.h - 1);
}
}  // namespace

void FrameRecorder::Hash(const DrawCommand& c, std::vector<uint64_t>& tiles) const {
  if (c.bounds.w <= 0 || c.bounds.h <= 0) return;
  auto touch = [&](const SDL_Rect& b) {
    const int tx0 = b.x / kTile, tx1 = (b.x + b.w - 1) / kTile;
    const int ty0 = b.y / kTile, ty1 = (b.y + b.h - 1) / kTile;
    for (int ty = ty0; ty <= ty1; ++ty)
      for (int tx = tx0; tx <= tx1; ++tx) {
        // A quad counts only where it may lay ink (the clear parts of a large effect do not).
        if (c.kind == DrawCommand::Kind::Quad && (b.w > kTile || b.h > kTile) &&
            !MayInk(c.quad, {tx * kTile, ty * kTile, kTile, kTile}))
          continue;
        uint64_t& t = tiles[size_t(ty) * size_t(cols_) + size_t(tx)];
        t = Mix(t, c.hash);
      }
  };
  if (c.kind != DrawCommand::Kind::Triangles) {
    touch(c.bounds);
    return;
  }
  // Triangles: the tiles around each (a trail's strip crosses the frame on a slant).
  for (size_t i = 0; i + 2 < c.corners.size(); i += 3) {
    SDL_Rect b = AroundCorners(c.corners.data() + i, 3), in;
    if (SDL_IntersectRect(&b, &c.bounds, &in)) touch(in);
  }
}

std::vector<SDL_Rect> FrameRecorder::Merge(const std::function<bool(size_t)>& on, const SDL_Rect& within) const {
  // Each row's runs of tiles that are on, grown downwards while the next row has the same run.
  std::vector<SDL_Rect> rects;
  std::vector<size_t> open, still;  // rects ending at the row above
  for (int ty = within.y; ty < within.y + within.h; ++ty) {
    still.clear();
    for (int tx = within.x; tx < within.x + within.w;) {
      if (!on(size_t(ty) * size_t(cols_) + size_t(tx))) {
        ++tx;
        continue;
      }
      const int from = tx;
      while (tx < within.x + within.w && on(size_t(ty) * size_t(cols_) + size_t(tx))) ++tx;
      const int x = from * kTile, w = std::min(w_, tx * kTile) - x;
      auto above = std::find_if(open.begin(), open.end(), [&](size_t i) { return rects[i].x == x && rects[i].w == w; });
      if (above != open.end()) {
        rects[*above].h = std::min(h_, (ty + 1) * kTile) - rects[*above].y;
        still.push_back(*above);
      } else {
        rects.push_back({x, ty * kTile, w, std::min(h_, (ty + 1) * kTile) - ty * kTile});
        still.push_back(rects.size() - 1);
      }
    }
    open.swap(still);
  }
  return rects;
}

std::vector<SDL_Rect> FrameRecorder::Finish(const Painter& paint) {
  const SDL_Rect whole{0, 0, w_, h_};
  if (!recording_) {
    count_ = 0;
    return {whole};
  }
  recording_ = false;
  const size_t tiles = size_t(cols_) * size_t(rows_);
  now_.assign(tiles, kSeed);
  for (size_t i = 0; i < count_; ++i) Hash(commands_[i], now_);
  const bool all = last_.size() != tiles;
  std::vector<uint8_t> dirty(tiles, 1);
  if (!all)
    for (size_t t = 0; t < tiles; ++t) dirty[t] = now_[t] != last_[t];
  last_.swap(now_);
  auto tilesOf = [&](const SDL_Rect& b, auto&& each) {
    for (int ty = b.y / kTile; ty <= (b.y + b.h - 1) / kTile; ++ty)
      for (int tx = b.x / kTile; tx <= (b.x + b.w - 1) / kTile; ++tx)
        if (each(size_t(ty) * size_t(cols_) + size_t(tx))) return true;
    return false;
  };
  // A command that is not exact is drawn again only whole (within its bounds, all of whose
  // tiles are then drawn again), where it touches a tile drawn again.
  for (bool grew = !all; grew;) {
    grew = false;
    for (size_t i = 0; i < count_; ++i) {
      const DrawCommand& c = commands_[i];
      if (c.exact || c.bounds.w <= 0 || c.bounds.h <= 0) continue;
      if (!tilesOf(c.bounds, [&](size_t t) { return dirty[t] != 0; })) continue;
      tilesOf(c.bounds, [&](size_t t) {
        grew = grew || !dirty[t];
        dirty[t] = 1;
        return false;
      });
    }
  }
  const SDL_Rect grid{0, 0, cols_, rows_};
  std::vector<SDL_Rect> rects =
      all ? std::vector<SDL_Rect>{whole} : Merge([&](size_t t) { return dirty[t] != 0; }, grid);
  // In each tile drawn again, the last command that sets all of it whatever lay under it: those
  // before it are left out there.
  std::vector<size_t> from(all ? 0 : tiles, 0);
  if (!all)
    for (size_t i = 0; i < count_; ++i) {
      const DrawCommand& c = commands_[i];
      if (c.bounds.w < kTile || c.bounds.h < kTile) continue;
      tilesOf(c.bounds, [&](size_t t) {
        const int tx = int(t % size_t(cols_)), ty = int(t / size_t(cols_));
        const SDL_Rect tile{tx * kTile, ty * kTile, std::min(kTile, w_ - tx * kTile), std::min(kTile, h_ - ty * kTile)};
        if (dirty[t] && Covers(c, tile)) from[t] = i;
        return false;
      });
    }
  std::vector<SDL_Rect> parts;
  for (size_t i = 0; i < count_; ++i) {
    const DrawCommand& c = commands_[i];
    if (c.bounds.w <= 0 || c.bounds.h <= 0) continue;
    if (all) {
      paint(c, std::span<const SDL_Rect>(&c.clip, 1));
    } else if (!c.exact) {
      // Whole within its bounds (what it draws where a later command covers all is drawn over).
      if (tilesOf(c.bounds, [&](size_t t) { return dirty[t] != 0; })) paint(c, std::span<const SDL_Rect>(&c.bounds, 1));
    } else {
      const int tx0 = c.bounds.x / kTile, ty0 = c.bounds.y / kTile;
      const SDL_Rect span{tx0, ty0, (c.bounds.x + c.bounds.w - 1) / kTile - tx0 + 1,
                          (c.bounds.y + c.bounds.h - 1) / kTile - ty0 + 1};
      parts = Merge([&](size_t t) { return dirty[t] != 0 && from[t] <= i; }, span);
      for (SDL_Rect& r : parts) SDL_IntersectRect(&r, &c.bounds, &r);
      if (!parts.empty()) paint(c, parts);
    }
  }
  count_ = 0;
  if (w_ <= 0 || h_ <= 0) rects.clear();
  return rects;
}

}  // namespace engine
