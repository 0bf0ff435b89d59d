#pragma once
// The drawing of a frame: into a window, or off-screen onto a software surface.
//
// The current RenderSystem is the one created last (when it goes, the one before it is
// current again). Install puts the renderer into an engine's frame: it
// draws in the Draw phase (every frame in a window; off-screen only in frames whose picture
// is asked for, since nobody looks at the others) and serves screen captures in the Capture
// phase, after the routines that wait for the end of the frame.
//
// What a frame shows: the screen cleared to black, the main camera's background over its
// viewport, every enabled world Renderer of active objects in sorting order, then every
// screen-space Canvas in sorting order. The world (1080 x 1920 units) is letterboxed straight
// onto the output's own pixels (the window's real pixels, or the off-screen surface), whatever
// resolution the game asked for: the screen (Screen::width and height, in whose pixels pointer
// positions and the game's measures are given) only decides where the pointer lands, so the
// same frame drawn in a window of any size or off-screen differs only in its pixel scale and is
// crisp at each. Vector sprites and glyphs are rasterised at the output pixel size they are
// drawn at and cached, and pictures drawn upright at their own size land on whole pixels (one
// texel per pixel). While a sprite's or a label's drawn size changes from frame to frame (an
// animated scale), it is drawn from a nearby size already rasterised; once its size holds for
// a frame it is rasterised at that size. A frame where nothing changed rasterises nothing.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

struct SDL_Renderer;
struct SDL_Window;
struct SDL_Surface;

namespace engine {

class Camera;
class Engine;
class FramePresenter;

/// Counters of the work done by the renderer (since creation).
struct RenderStats {
  long long framesDrawn = 0;
  /// Vector sprites rasterised into the texture cache.
  long long spriteRasterisations = 0;
  /// Window: sprite sizes being rasterised aside after the last drawn frame (their near sizes
  /// standing in meanwhile).
  int spriteRasterisationsPending = 0;
  /// Glyphs rasterised into the glyph atlases.
  long long glyphRasterisations = 0;
  /// UI meshes rebuilt (graphics whose content changed).
  long long meshRebuilds = 0;
  /// Draw submissions in the last frame.
  int drawCalls = 0;
  /// Seconds the last drawn frame took to draw (wall clock; for the frame reports).
  double lastDrawSeconds = 0;
  /// Window whose frames the engine draws itself: pixels of the last frame drawn again (those
  /// whose drawing changed; the whole frame when it was made again).
  long long pixelsDrawnAgain = 0;
  /// Bytes the texture cache holds after the last drawn frame: pictures (off-screen the quad
  /// blitter's, and SDL's copies of the few drawn through SDL) and the glyph pages' textures.
  size_t textureBytes = 0;
};

/// How a window's frames are drawn.
enum class WindowRenderer {
  /// SDL's renderer for the window: the GPU's GL where there is one.
  Sdl,
  /// The engine's own drawing on the processor (the off-screen path, its quad blitter on every
  /// core) straight onto the window's surface, which SDL shows: without a GPU, much faster than
  /// a GL that rasterises on the processor.
  Software,
};

/// Which renderer a window takes. forced: "software" or "sdl" choose that one; anything else
/// (empty, "auto") chooses the engine's software drawing when SDL's renderer draws on the
/// processor: SDL's own software renderer (sdlSoftware), or a GL whose renderer string
/// (glRenderer, empty when SDL's renderer is not GL) names a software rasteriser (Mesa's
/// llvmpipe, softpipe or swrast, SwiftShader); SDL's renderer otherwise.
[[nodiscard]] WindowRenderer ChooseWindowRenderer(std::string_view forced, bool sdlSoftware,
                                                  std::string_view glRenderer);

/// Draws frames and captures them.
class RenderSystem {
 public:
  /// An off-screen renderer onto a software surface of that size in pixels; needs no display.
  /// Sets Screen::width and Screen::height to the size.
  [[nodiscard]] static std::unique_ptr<RenderSystem> CreateOffscreen(int width = 1080, int height = 1920);
  /// A renderer for an SDL window (made by Window); null with a message in error on failure.
  /// renderer: "software", "sdl" or "auto" (ChooseWindowRenderer); empty takes the environment's
  /// VELMORA_RENDERER, and when that is unset too, SDL's renderer if SDL_RENDER_DRIVER names one,
  /// else "auto".
  [[nodiscard]] static std::unique_ptr<RenderSystem> CreateForWindow(SDL_Window* window, std::string& error,
                                                                     std::string_view renderer = {});
  ~RenderSystem();
  RenderSystem(const RenderSystem&) = delete;
  RenderSystem& operator=(const RenderSystem&) = delete;

  /// The renderer in use (the last one created and not yet destroyed), or null.
  [[nodiscard]] static RenderSystem* Current();

  /// Puts the drawing and capture hooks into the engine's frame (they serve whichever renderer
  /// installed on that engine is current).
  void Install(Engine& engine);
  /// Takes the hooks out again.
  void Uninstall();
  /// Draw every frame (window) or only frames whose picture is wanted (off-screen default).
  bool drawEveryFrame = false;

  /// Draws the current state of the scene now.
  void DrawFrame();
  /// Draws now unless a frame was already drawn in this engine frame.
  void EnsureDrawn();
  /// The pixels of the current state: off-screen it is drawn now; in a window, the frame drawn
  /// in this engine frame (drawn first if there was none).
  [[nodiscard]] std::shared_ptr<Texture2D> ReadPixels();
  /// Asks for a picture of this frame: written to the file (PNG or JPEG by extension) in the
  /// Capture phase, then done(true/false) is called.
  void RequestCapture(const std::string& path, std::function<void(bool)> done = nullptr);
  /// Captures asked for and not yet written.
  [[nodiscard]] size_t pendingCaptures() const { return captures_.size(); }
  /// Shows the frame in the window (nothing off-screen).
  void Present();

  /// Output size in pixels.
  [[nodiscard]] int outputWidth() const;
  [[nodiscard]] int outputHeight() const;
  /// Output pixels per world unit (the letterbox scale).
  [[nodiscard]] float pixelScale() const;
  /// Where an output pixel (y down) is on the screen (pixels of Screen::width x height, origin
  /// at the bottom left): the point of the world drawn there, as the cameras map the screen.
  [[nodiscard]] Vector2 OutputToScreen(Vector2 outputPixel) const;
  /// Whether this renderer draws into a window.
  [[nodiscard]] bool windowed() const { return window_ != nullptr; }
  /// Whether the engine draws the frames itself on the processor (off-screen, or a window's
  /// software path) rather than through SDL's renderer.
  [[nodiscard]] bool drawsInSoftware() const;
  /// What draws the frames, for reports ("software (SDL's opengl: llvmpipe ...)", "sdl: opengl ...").
  [[nodiscard]] const std::string& description() const { return description_; }
  /// Work counters.
  [[nodiscard]] const RenderStats& stats() const { return stats_; }
  /// The SDL renderer (for the engine's own drawing code).
  [[nodiscard]] SDL_Renderer* sdl() const { return renderer_; }
  /// Drops every cached texture (sprites and glyphs are rasterised again when next drawn).
  void ClearCaches();
  /// The window changed size: drawing covers the whole new output.
  void OnOutputResized();
  /// Clears the whole output to a colour (camera components call it before the camera draws).
  void Clear(Color color);

  struct Impl;

 private:
  RenderSystem();
  void RunCaptures();
  void ApplyImageEffects(const Camera* camera);
  std::shared_ptr<Texture2D> ReadBack();
  // In a window whose frames the engine draws itself: the presenter's frame made again when the
  // window's pixel size has changed; false when there is none to draw on.
  bool RemakeFrame();
  SDL_Window* window_ = nullptr;
  std::unique_ptr<FramePresenter> presenter_;
  SDL_Surface* surface_ = nullptr;
  void* pixels_ = nullptr;  // the off-screen surface's pixels
  SDL_Renderer* renderer_ = nullptr;
  std::string description_ = "software (off-screen)";
  Engine* engine_ = nullptr;
  long long drawnFrame_ = -1;
  struct Capture {
    std::string path;
    std::function<void(bool)> done;
  };
  std::vector<Capture> captures_;
  RenderStats stats_;
  std::unique_ptr<Impl> impl_;
};

/// Implemented by components on a camera's object that act just before the camera draws
/// (an aspect adapter adjusting the viewport or orthographicSize, for instance).
class ICameraPreCull {
 public:
  virtual ~ICameraPreCull() = default;
  /// Called each frame before the camera on the same object draws.
  virtual void OnPreCull() = 0;
};

/// Implemented by components on the main camera's object that rework the picture of the world
/// once the camera has drawn it, before the canvases are drawn over it: one full-screen pass
/// each, in component order.
class ICameraImageEffect {
 public:
  virtual ~ICameraImageEffect() = default;
  /// Writes the reworked source into destination; both are the whole output, in pixels.
  virtual void OnRenderImage(const Texture2D& source, Texture2D& destination) = 0;
};

/// Screen captures for game code.
class ScreenCapture {
 public:
  /// Writes a picture of the current frame to the file at the end of the frame (PNG, or
  /// JPEG for .jpg/.jpeg); a relative path is under the data directory. Logs when there is no
  /// renderer or the file cannot be written.
  static void CaptureScreenshot(const std::string& path);
  /// The pixels of the current frame, drawn now if needed; null when there is no renderer.
  [[nodiscard]] static std::shared_ptr<Texture2D> CaptureScreenshotAsTexture();
};

}  // namespace engine
