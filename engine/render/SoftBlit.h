#pragma once
// The software renderer's textured quad: a parallelogram of a picture drawn onto a 32-bit ARGB
// surface with bilinear filtering and alpha blending, in one pass with no scratch surfaces.
// SDL's own software path scales into one temporary surface and rotates into another for each
// rotated or stretched copy, which made a fighter's turning head cost tens of milliseconds.
#include <SDL2/SDL.h>

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

/// A picture prepared for the quad blitter: its texels premultiplied by their alpha, and a map
/// of which 8 x 8 blocks hold any ink and which are wholly opaque, so that the blitter skips
/// clear stretches and writes solid ones without reading what is under them.
class SoftPicture {
 public:
  static constexpr int kBlock = 8;
  SoftPicture() = default;
  /// From ARGB8888 texels (not premultiplied); pitch in pixels.
  SoftPicture(const uint32_t* argb, int width, int height, int pitch);
  /// From an ARGB8888 or ABGR8888 surface (not premultiplied) whose rows are 4 x width bytes apart:
  /// its texels are premultiplied in place and kept, with the surface, instead of a copy of them.
  explicit SoftPicture(std::shared_ptr<SDL_Surface> argb);
  [[nodiscard]] int width() const { return w_; }
  [[nodiscard]] int height() const { return h_; }
  /// Which picture this is: no two pictures made in a process share it (their texels never
  /// change once made), so drawing that names it names its texels.
  [[nodiscard]] uint64_t serial() const { return serial_; }
  /// A picture of part of a larger picture (a picture larger than the output, rasterised only
  /// around what is shown): where its texel (0, 0) lies in the whole. Drawing code gives regions
  /// in the whole's texels; the quad blitter itself reads this picture's own.
  [[nodiscard]] SDL_Point origin() const { return origin_; }
  /// Whether it is such a part.
  [[nodiscard]] bool part() const { return part_; }
  void SetOrigin(SDL_Point origin) { origin_ = origin, part_ = true; }
  /// Premultiplied ARGB texels, rows of width().
  [[nodiscard]] const uint32_t* texels() const {
    return surface_ ? static_cast<const uint32_t*>(surface_->pixels) : texels_.data();
  }
  /// Whether the texels x0..x1, y0..y1 (inclusive, 0 <= x0 <= x1 < width, likewise y) may hold ink: false
  /// means every one of them is clear.
  [[nodiscard]] bool MayHaveInk(int x0, int y0, int x1, int y1) const { return Count(inked_, x0, y0, x1, y1) > 0; }
  /// Whether every texel x0..x1, y0..y1 (inclusive, inside the picture) is opaque.
  [[nodiscard]] bool Opaque(int x0, int y0, int x1, int y1) const { return Count(seeThrough_, x0, y0, x1, y1) == 0; }
  /// Whether every texel x0..x1, y0..y1 (as above) is opaque and of one colour, and which.
  [[nodiscard]] bool Flat(int x0, int y0, int x1, int y1, uint32_t& colour) const {
    if (Count(varied_, x0, y0, x1, y1) != 0) return false;
    const size_t bx0 = size_t(x0) / kBlock, bx1 = size_t(x1) / kBlock, by0 = size_t(y0) / kBlock,
                 by1 = size_t(y1) / kBlock;
    colour = flat_[by0 * size_t(bw_) + bx0];
    for (size_t by = by0; by <= by1; ++by)
      for (size_t bx = bx0; bx <= bx1; ++bx)
        if (flat_[by * size_t(bw_) + bx] != colour) return false;
    return true;
  }
  /// Memory it holds.
  [[nodiscard]] size_t bytes() const {
    const size_t kept = surface_ ? size_t(w_) * size_t(h_) : texels_.size();
    return (kept + inked_.size() + seeThrough_.size() + varied_.size() + flat_.size()) * sizeof(uint32_t);
  }

 private:
  // Blocks of a summed-area table over the blocks touching texels x0..x1, y0..y1.
  [[nodiscard]] uint32_t Count(const std::vector<uint32_t>& table, int x0, int y0, int x1, int y1) const {
    if (w_ == 0) return 0;
    const size_t stride = size_t(bw_) + 1;
    const size_t bx0 = size_t(x0) / kBlock, bx1 = size_t(x1) / kBlock + 1;
    const size_t by0 = size_t(y0) / kBlock * stride, by1 = (size_t(y1) / kBlock + 1) * stride;
    return table[by1 + bx1] - table[by0 + bx1] - table[by1 + bx0] + table[by0 + bx0];
  }
  // Premultiplies the texels into `out` (which may be argb itself) and builds the block tables.
  void Build(const uint32_t* argb, int pitch, uint32_t* out);
  static uint64_t NextSerial();
  uint64_t serial_ = NextSerial();
  int w_ = 0, h_ = 0, bw_ = 0, bh_ = 0;
  SDL_Point origin_{0, 0};
  bool part_ = false;
  std::vector<uint32_t> texels_;
  std::shared_ptr<SDL_Surface> surface_;  // holds the texels instead, when made from one
  // Summed-area tables over the blocks, (bw_ + 1) x (bh_ + 1): blocks with any ink, blocks with
  // any texel not wholly opaque, blocks not of one opaque colour.
  std::vector<uint32_t> inked_, seeThrough_, varied_;
  // Each block's colour where it is of one opaque colour.
  std::vector<uint32_t> flat_;
};

/// A picture region mapped onto the output: its top-left corner lands at tl, its top edge runs
/// along u and its left edge along v (output pixels, y down).
struct SoftQuad {
  Vector2 tl, u, v;
  const SoftPicture* picture = nullptr;
  /// The region of the picture that is drawn.
  SDL_Rect src{0, 0, 0, 0};
  bool flipX = false, flipY = false;
  /// Colour and alpha modulation.
  SDL_Color tint{255, 255, 255, 255};
  /// Upright, unmirrored, at its own size on whole pixels: each output pixel is one texel.
  [[nodiscard]] bool OneToOne() const {
    return !flipX && !flipY && u.y == 0 && v.x == 0 && u.x == static_cast<float>(src.w) &&
           v.y == static_cast<float>(src.h) && tl.x == std::round(tl.x) && tl.y == std::round(tl.y);
  }
};

/// How the blitter computes a pixel: with the best vector instructions the processor has (AVX2,
/// four pixels at a time, where it has them), with SSE2 only (two at a time), or plainly. All
/// give the same pixels.
enum class SoftBlitPath { Best, Sse2, Plain };

/// Output rows in bands of this many: a quad drawn in parts gives part p the bands p, p + parts, ...
constexpr int kSoftBlitBand = 8;

/// Whether the blitters draw onto the surface: ARGB8888, or XRGB8888 (SDL's RGB888, a window's
/// surface), whose unused fourth channel they fill as the alpha of ARGB; or the same with red and
/// blue in each other's place (ABGR8888, XBGR8888: red first in memory, a canvas's order).
[[nodiscard]] bool SoftTarget(const SDL_Surface* target);
/// Whether the target's red is where ARGB has its blue (ABGR8888 or XBGR8888).
[[nodiscard]] bool SoftRedFirst(const SDL_Surface* target);
/// The format of the pictures the blitters draw onto the target: ARGB8888, or ABGR8888 where it is
/// red first (a picture's texels are in its target's order; its alpha always the highest byte).
[[nodiscard]] Uint32 SoftPictureFormat(const SDL_Surface* target);

/// Blends the quad (its picture in the target's order, SoftPictureFormat) onto the target (see SoftTarget) inside the
/// clip rectangle; false (nothing drawn) when the blitters do not draw onto the target or there is no picture. Drawn in
/// parts (on as many threads), each part draws its own bands of rows, and the parts together draw what one would.
bool BlitQuad(SDL_Surface* target, const SDL_Rect& clip, const SoftQuad& quad, int part = 0, int parts = 1,
              SoftBlitPath path = SoftBlitPath::Best);

/// The bands of rows of one quad, handed out to the threads drawing it as each comes for the next
/// (ForkJoin::RunShared), so that a thread the system runs late leaves its share to the others.
struct SoftBandQueue {
  std::atomic<int> taken{0};
};

/// BlitQuad with the bands taken from the queue by each thread that calls it for the quad; the
/// callers together draw what one would.
bool BlitQuad(SDL_Surface* target, const SDL_Rect& clip, const SoftQuad& quad, SoftBandQueue& bands,
              SoftBlitPath path = SoftBlitPath::Best);

/// Blends plain-colour triangles (three corners each, in order; output pixels; straight colours
/// interpolated across) onto the target inside the clip rectangle. A pixel is filled when its
/// centre lies inside, on a shared edge by one triangle only. Parts as for BlitQuad; false when
/// the blitters do not draw onto the target.
bool FillTriangles(SDL_Surface* target, const SDL_Rect& clip, const SDL_Vertex* corners, size_t count, int part = 0,
                   int parts = 1, SoftBlitPath path = SoftBlitPath::Best);

/// Lays coverage, the alpha of straight white RGBA texels (a glyph page: white where ink is, its
/// alpha how much), one texel a pixel onto the target (see SoftTarget) with its top-left corner at
/// x, y, inside the clip rectangle, in the tint (colour and alpha): the bytes SDL's copy of such
/// texels with that colour and alpha modulation gives. False when the blitters do not draw onto
/// the target or the texels are not 32-bit.
bool BlitCoverage(SDL_Surface* target, const SDL_Rect& clip, const SDL_Surface* texels, const SDL_Rect& src, int x,
                  int y, SDL_Color tint);

}  // namespace engine
