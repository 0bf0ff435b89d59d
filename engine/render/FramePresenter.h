#pragma once
// Windows whose frames the engine draws itself: where the only GL a window could draw with is a
// software rasteriser (a browser without a GPU draws WebGL on the processor, several times
// slower than the engine's own quad blitter and with a read-back of every frame), the renderer
// draws each frame onto a surface of the window's pixel size with the off-screen path and the
// presenter puts it on the screen. Elsewhere the window's renderer (its GPU) draws.
// FramePresenter.cpp is the desktop's (the window's renderer always draws there),
// FramePresenterBrowser.cpp the page's (the canvas's 2D context shows the frame).
#include <memory>
#include <string>

struct SDL_Surface;
struct SDL_Window;

namespace engine {

/// Shows frames drawn by the engine in a window.
class FramePresenter {
 public:
  virtual ~FramePresenter() = default;
  /// A presenter when the engine should draw the window's frames itself, else null (the window's
  /// own renderer draws); `why` says which way and why, for the log.
  [[nodiscard]] static std::unique_ptr<FramePresenter> ForWindow(SDL_Window* window, std::string& why);
  /// The window's size in pixels (the size frames are drawn at); 0 x 0 when unknown.
  virtual void PixelSize(int& width, int& height) const = 0;
  /// Shows the frame (ARGB8888; every pixel is shown opaque).
  virtual void Present(const SDL_Surface& frame) = 0;
};

}  // namespace engine
