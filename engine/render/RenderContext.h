#pragma once
// What drawing code sees while a frame is drawn: the mapping onto the output and the
// texture caches. Used by the renderer components and the UI graphics.
#include <SDL2/SDL.h>

#include <cmath>
#include <vector>

#include "engine/core/Camera.h"
#include "engine/render/FrameRecorder.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Sprite.h"

namespace engine {

class SoftPicture;

/// A 2D affine map: out = (a x + c y + tx, b x + d y + ty).
struct Affine2D {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  [[nodiscard]] Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  /// This map after `inner`: p -> this(inner(p)).
  [[nodiscard]] Affine2D After(const Affine2D& in) const {
    return {a * in.a + c * in.b, b * in.a + d * in.b,        a * in.c + c * in.d,
            b * in.c + d * in.d, a * in.tx + c * in.ty + tx, b * in.tx + d * in.ty + ty};
  }
  /// Length of the image of a unit x step.
  [[nodiscard]] float scaleX() const { return std::sqrt(a * a + b * b); }
  [[nodiscard]] float scaleY() const { return std::sqrt(c * c + d * d); }
};

/// Part of a texture: the texture, its size and the region in pixels (y down).
struct TextureRegion {
  SDL_Texture* texture = nullptr;
  int texWidth = 0, texHeight = 0;
  SDL_Rect src{0, 0, 0, 0};
  /// Off-screen: the picture as the quad blitter reads it (null otherwise). Off-screen a
  /// sprite's picture is held this way alone: texture is null until a path needs SDL's copy.
  const SoftPicture* picture = nullptr;
  /// Whether there is a picture to draw.
  [[nodiscard]] bool drawable() const { return texture || picture; }
};

/// A vertex in output pixels (y down) with a colour and texture pixel coordinates.
struct DrawVertex {
  float x = 0, y = 0;
  SDL_Color color{255, 255, 255, 255};
  float u = 0, v = 0;
};

/// The frame being drawn.
class RenderContext {
 public:
  /// screen: screen pixels (origin bottom left) to output pixels (y down).
  RenderContext(RenderSystem::Impl& impl, SDL_Renderer* renderer, RenderStats& stats, long long frame,
                const Affine2D& screen);
  SDL_Renderer* sdl;
  /// Screen pixels (origin bottom left) to output pixels (y down): the letterbox of the world.
  Affine2D screen;
  /// World units to output pixels under the current camera.
  Affine2D view;
  /// Maps through the main camera (null: the default camera at the origin).
  void SetCamera(const Camera* camera);
  /// Local units of a transform to output pixels.
  [[nodiscard]] Affine2D LocalToOutput(const Transform* t) const;
  /// The texture of a sprite drawn at about that many output pixels (vector art is rasterised at
  /// that size, or while its drawn size changes from frame to frame at a nearby size it already
  /// has, and cached). Not drawable() when the sprite cannot be drawn.
  /// shown: the part of the picture on the output (ShownPart); off-screen (not in a window), art
  /// drawn larger than the output is then rasterised only around that part (the region is still in the whole
  /// picture's texels; its picture holds the part). Null: the whole.
  [[nodiscard]] TextureRegion SpriteTexture(const Sprite& sprite, float pixelWidth, float pixelHeight,
                                            const Rect* shown = nullptr);
  /// The part of a picture laid on the output as the quad tl, u, v (its top-left corner, top edge
  /// and left edge, output pixels y down; mirrored as flipX, flipY say) that lands on the output's
  /// pixels: fractions of its width and height from its top left (empty when none does; the
  /// whole where the engine does not draw the frames itself).
  [[nodiscard]] Rect ShownPart(Vector2 tl, Vector2 u, Vector2 v, bool flipX, bool flipY) const;
  /// The texture of a glyph atlas page (null when missing): the page's top rows, as many as height
  /// (the rows in use; texel coordinates are the page's).
  [[nodiscard]] SDL_Texture* GlyphPage(int page, int& height);
  /// Draws a rectangle in local units of m (y up), textured by region (null texture: a plain
  /// colour), tinted, optionally mirrored. An upright picture drawn within a pixel of its
  /// region's size is laid on whole output pixels at that size.
  void DrawQuad(const TextureRegion& region, const Affine2D& m, const Rect& local, Color tint, bool flipX = false,
                bool flipY = false);
  /// Draws triangles (indices into verts, three per triangle); axis-aligned rectangles of one
  /// colour made of two triangles are blitted (laid on whole pixels when within a pixel of their
  /// texels' size, as DrawQuad does), the rest goes through the triangle rasteriser.
  /// picture: the texture as the off-screen quad blitter reads it, if it has one (texture may then
  /// be null: SDL's copy is made when a triangle needs it). Neither: plain colours.
  /// glyphPage: the triangles show glyphs of that atlas page (texture null; made when needed).
  void DrawTriangles(SDL_Texture* texture, int texWidth, int texHeight, const std::vector<DrawVertex>& verts,
                     const std::vector<int>& indices, const SoftPicture* picture = nullptr, int glyphPage = -1);
  /// Draws glyphs of an atlas page (triangles as above, in the page's texels): where the engine
  /// draws the frame, those laid upright one to one come from the page's own texels, so that the
  /// page needs no texture of its own; the rest through the page's texture.
  void DrawGlyphs(int page, const std::vector<DrawVertex>& verts, const std::vector<int>& indices);
  /// Fills the rectangle (output pixels) with an opaque colour before anything else is drawn,
  /// unless the first thing drawn covers it with opaque texels.
  void DeferFill(const SDL_FRect& rect, SDL_Color colour);
  /// Does a deferred fill now (every drawing path calls it before it draws).
  void Settle();
  /// Fills a rectangle (output pixels) with a colour, blended as `blend` says.
  void Fill(const SDL_FRect& rect, SDL_Color colour, SDL_BlendMode blend);
  /// Counts a draw submission.
  void CountDraw() { ++stats_.drawCalls; }
  [[nodiscard]] RenderStats& stats() { return stats_; }

 private:
  void FlushBatch(SDL_Texture* texture, int texWidth, int texHeight);
  // The frame's next drawing command, in the clip set now; Issue draws it, or keeps it where the
  // frame is drawn at its end (RenderSystem's recorder).
  DrawCommand& Command(DrawCommand::Kind kind);
  void Issue();
  // SDL's copy of part of a texture onto dst, modulated by the colour.
  void Copy(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst, SDL_Color colour, double angle, int flip);
  // Off-screen: blends a region of a picture onto the output through the quad blitter; false when
  // SDL must draw it (scaled output, or not off-screen).
  // Off-screen: fills the batch's plain-colour triangles itself; false when SDL must.
  bool SoftFill();
  // Whether the output is drawn unscaled from its top-left corner (what the blitters expect).
  [[nodiscard]] bool SoftOutput() const;
  // The clip rectangle the blitters draw in (the whole output when none is set), after what SDL
  // has queued is drawn.
  SDL_Rect SoftClip();
  bool SoftBlit(const SoftPicture& picture, const SDL_Rect& src, Vector2 tl, Vector2 u, Vector2 v, SDL_Color c,
                bool flipX, bool flipY);
  RenderSystem::Impl& impl_;
  RenderStats& stats_;
  long long frame_;
  SDL_FRect pendingFill_{0, 0, 0, 0};
  SDL_Color pendingColour_{0, 0, 0, 255};
  bool fillPending_ = false;
  std::vector<SDL_Vertex> batch_;
  std::vector<int> batchIdx_;
};

/// The pixel size a picture or a glyph whose drawn size keeps changing (an animated scale) is
/// rasterised at: the first step at or above size (> 0) of a ladder of quarter octaves, so that
/// an animation rasterises a few sizes, the same ones each time.
[[nodiscard]] inline float RasterStepUp(float size) { return std::exp2(std::ceil(std::log2(size) * 4 - 1e-3f) / 4); }

/// An SDL colour from a float colour.
[[nodiscard]] SDL_Color ToSdl(Color c);

}  // namespace engine
