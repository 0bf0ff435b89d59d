#pragma once
// The software renderer's textured quad: a parallelogram of a texture drawn onto a 32-bit ARGB
// surface with bilinear filtering and alpha blending, in one pass with no scratch surfaces.
// SDL's own software path scales into one temporary surface and rotates into another for each
// rotated or stretched copy, which made a fighter's turning head cost tens of milliseconds.
#include <SDL2/SDL.h>

#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

/// A texture region mapped onto the output: its top-left corner lands at tl, its top edge runs
/// along u and its left edge along v (output pixels, y down).
struct SoftQuad {
  Vector2 tl, u, v;
  /// Source pixels (ARGB8888, not premultiplied) and their row length in pixels.
  const uint32_t* pixels = nullptr;
  int pitch = 0;
  /// The region of the source that is drawn.
  SDL_Rect src{0, 0, 0, 0};
  bool flipX = false, flipY = false;
  /// Colour and alpha modulation.
  SDL_Color tint{255, 255, 255, 255};
};

/// Blends the quad onto the target (ARGB8888) inside the clip rectangle; false (nothing drawn)
/// when the target is not ARGB8888.
bool BlitQuad(SDL_Surface* target, const SDL_Rect& clip, const SoftQuad& quad);

}  // namespace engine
