#pragma once
// Windows whose frames the engine draws itself. Where the only GL a window could draw with is a
// software rasteriser (a desktop without a GPU draws GL through Mesa's llvmpipe, a browser without
// one draws WebGL through SwiftShader, both several times slower than the engine's own quad
// blitter), the renderer draws each frame with the off-screen path onto the presenter's frame, at
// the window's pixel size, and the presenter shows it. Elsewhere the window's SDL renderer (its
// GPU) draws. One back-end per platform: FramePresenter.cpp the desktop's (the window's own
// surface, which SDL shows), FramePresenterBrowser.cpp the page's (a frame of its own, shown
// through the canvas's 2D context).
#include <SDL2/SDL_rect.h>

#include <memory>
#include <string>
#include <vector>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Window;

namespace engine {

/// Shows frames drawn by the engine in a window.
class FramePresenter {
 public:
  virtual ~FramePresenter() = default;
  /// What the platform asks of a window's drawing when nothing forces it: "software" (the
  /// engine's), "sdl" (the window's renderer), or empty to choose by SDL's renderer there
  /// (ChooseWindowRenderer); `why` says why, for the log.
  [[nodiscard]] static std::string PlatformChoice(std::string& why);
  /// This platform's presenter for the window; null with a message in `error` when it has none.
  [[nodiscard]] static std::unique_ptr<FramePresenter> ForWindow(SDL_Window* window, std::string& error);
  /// Whether the frame must be made again (the window's pixel size changed); the pictures made
  /// for the presenter's renderer go before, as they belong to it.
  [[nodiscard]] virtual bool Stale() const = 0;
  /// Makes the frame at the window's pixel size, and the renderer that draws on it; false with a
  /// message in `error` when it cannot.
  virtual bool Remake(std::string& error) = 0;
  /// The frame to draw the next picture on (ARGB or XRGB, or either red first: SoftTarget), or null
  /// when there is none now.
  [[nodiscard]] virtual SDL_Surface* Frame() = 0;
  /// SDL's software renderer over the frame (for fills, lines and reading it back).
  [[nodiscard]] virtual SDL_Renderer* renderer() const = 0;
  /// Shows the rectangles of the frame drawn since it was last shown (every pixel in them opaque);
  /// the rest of the window keeps what it shows, unless the window lost it (then all is shown).
  virtual void Present(const std::vector<SDL_Rect>& changed) = 0;
};

}  // namespace engine
