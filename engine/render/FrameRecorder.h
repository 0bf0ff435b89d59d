#pragma once
// A window's frame drawn by the engine stays from one frame to the next, and most of it does not
// change (the place, the idle parts of the fighters, the frame around the scores). Its drawing is
// kept as commands instead of drawn as it is issued; at the frame's end each tile of the frame
// gets a hash of the ordered commands that touch it, and the tiles whose hash differs from the
// last frame's are drawn again, merged into few rectangles, with the commands that touch them
// clipped to them. Drawn so, a frame gets every byte it would get drawn whole.
#include <SDL2/SDL.h>

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "engine/render/SoftBlit.h"

namespace engine {

class ForkJoin;

/// One drawing act on a frame: what decides its pixels, where it may draw and what it may touch.
struct DrawCommand {
  enum class Kind : uint8_t {
    Quad,       // the quad blitter: quad
    Triangles,  // plain-colour triangles, three corners each in order: corners
    Fill,       // SDL's rectangle fill: rect, colour, blend
    Copy,       // SDL's copy of a texture: texture, src, rect (its place), colour (its modulation), angle, flip
    Geometry,   // SDL's textured triangles: texture, corners, indices
    Coverage,   // glyph coverage laid one to one (BlitCoverage): texels, serial, src, rect (its place), colour
  };
  Kind kind = Kind::Fill;
  /// The clip rectangle it draws in.
  SDL_Rect clip{0, 0, 0, 0};
  SoftQuad quad;
  std::vector<SDL_Vertex> corners;
  std::vector<int> indices;
  SDL_FRect rect{0, 0, 0, 0};
  SDL_Color colour{255, 255, 255, 255};
  SDL_BlendMode blend = SDL_BLENDMODE_NONE;
  SDL_Texture* texture = nullptr;
  SDL_Rect src{0, 0, 0, 0};
  double angle = 0;
  int flip = SDL_FLIP_NONE;
  /// Coverage: the texels (a glyph page) and what changes whenever they do.
  const SDL_Surface* texels = nullptr;
  uint64_t serial = 0;
  // Worked out when it is added: the pixels it may touch (inside the clip and the frame), a hash
  // of everything that decides them, and whether it draws the same pixels however it is clipped
  // (SDL's resampled copies and textured triangles may not: they are drawn again only whole).
  SDL_Rect bounds{0, 0, 0, 0};
  uint64_t hash = 0;
  bool exact = true;
};

/// Draws a command onto the frame: the blitters on the target surface (large ones on the threads
/// `team` gives, when it gives any), the rest through SDL's renderer. Clipped to each of `within`
/// in turn (rectangles that do not overlap, inside its own clip; set as SDL's clip too); none: as
/// it is issued (in its own clip, which is SDL's). False when the blitters do not draw onto the
/// target.
bool PaintCommand(SDL_Surface* target, SDL_Renderer* sdl, const std::function<ForkJoin*()>& team,
                  const DrawCommand& command, std::span<const SDL_Rect> within);

/// An SDL texture's identity for the recorder: the same while the texture and its texels are
/// (a texture made later at the same address has another); TextureChanged gives it a new one.
[[nodiscard]] uint64_t TextureSerial(SDL_Texture* texture);
/// The texture's texels changed (a glyph page that grew, an image updated).
void TextureChanged(SDL_Texture* texture);

/// The frame's commands, and which tiles of the frame changed since the last one.
class FrameRecorder {
 public:
  static constexpr int kTile = 32;
  /// Draws a command onto the frame, clipped as PaintCommand's `within` says.
  using Painter = std::function<void(const DrawCommand&, std::span<const SDL_Rect> within)>;

  /// Starts a frame of width x height: kept and drawn at its end (record), or each command drawn
  /// as it comes (not: off-screen, where nothing persists from one frame to the next).
  void Begin(int width, int height, bool record);
  [[nodiscard]] bool recording() const { return recording_; }
  /// The next command to fill in, then Add it.
  DrawCommand& Next(DrawCommand::Kind kind);
  /// Adds the command filled in since Next: kept when recording, else drawn now.
  void Add(const Painter& paint);
  /// Draws what is kept now, whole, and every command after it as it comes (something reads the
  /// frame back before it ends); the next frame is drawn whole.
  void Flush(const Painter& paint);
  /// Ends the frame: draws the commands in the tiles that changed (all of them the first time,
  /// after Invalidate, a change of size or a Flush) and answers the rectangles drawn again
  /// (none when nothing changed).
  std::vector<SDL_Rect> Finish(const Painter& paint);
  /// The frame's pixels are not the last frame's any longer (made again, shown elsewhere): the
  /// next frame is drawn whole.
  void Invalidate() { last_.clear(); }

 private:
  void Hash(const DrawCommand& c, std::vector<uint64_t>& tiles) const;
  // The tiles within (a rectangle of tiles) for which `on` holds, merged into few rectangles
  // (output pixels, inside the frame).
  [[nodiscard]] std::vector<SDL_Rect> Merge(const std::function<bool(size_t)>& on, const SDL_Rect& within) const;
  int w_ = 0, h_ = 0, cols_ = 0, rows_ = 0;
  bool recording_ = false;
  std::vector<DrawCommand> commands_;  // kept between frames for their storage
  size_t count_ = 0;
  std::vector<uint64_t> last_, now_;  // each tile's hash in the last frame and in this one
};

}  // namespace engine
