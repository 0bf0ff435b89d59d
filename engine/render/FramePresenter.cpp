// The desktop's frames drawn by the engine: SDL's software renderer over the window's own surface
// (on X11 a shared-memory image), which SDL shows; the engine's blitters draw on that surface.
#include "engine/render/FramePresenter.h"

#include <SDL2/SDL.h>

#include <atomic>

namespace engine {
namespace {

class WindowSurfacePresenter final : public FramePresenter {
 public:
  explicit WindowSurfacePresenter(SDL_Window* window) : window_(window) { SDL_AddEventWatch(&Watch, this); }
  ~WindowSurfacePresenter() override {
    SDL_DelEventWatch(&Watch, this);
    if (renderer_) SDL_DestroyRenderer(renderer_);
  }
  WindowSurfacePresenter(const WindowSurfacePresenter&) = delete;
  WindowSurfacePresenter& operator=(const WindowSurfacePresenter&) = delete;

  // SDL makes the window's surface anew when the window changes size; its renderer follows.
  [[nodiscard]] bool Stale() const override { return false; }
  bool Remake(std::string& error) override {
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_ || !SDL_GetWindowSurface(window_)) {
      error = std::string("no software renderer on the window's surface: ") + SDL_GetError();
      return false;
    }
    return true;
  }
  [[nodiscard]] SDL_Surface* Frame() override { return SDL_GetWindowSurface(window_); }
  [[nodiscard]] SDL_Renderer* renderer() const override { return renderer_; }
  void Present(const std::vector<SDL_Rect>& changed) override {
    SDL_RenderFlush(renderer_);
    if (lost_.exchange(false)) {
      SDL_UpdateWindowSurface(window_);
    } else if (!changed.empty()) {
      SDL_UpdateWindowSurfaceRects(window_, changed.data(), static_cast<int>(changed.size()));
    }
  }

 private:
  // The window shown again, uncovered or resized: what it showed may be gone, so the next frame
  // is shown whole.
  static int SDLCALL Watch(void* self, SDL_Event* e) {
    auto* p = static_cast<WindowSurfacePresenter*>(self);
    if (e->type == SDL_WINDOWEVENT && e->window.windowID == SDL_GetWindowID(p->window_)) {
      const Uint8 what = e->window.event;
      if (what == SDL_WINDOWEVENT_EXPOSED || what == SDL_WINDOWEVENT_SHOWN || what == SDL_WINDOWEVENT_RESTORED ||
          what == SDL_WINDOWEVENT_SIZE_CHANGED || what == SDL_WINDOWEVENT_MAXIMIZED)
        p->lost_ = true;
    }
    return 0;
  }
  std::atomic<bool> lost_{true};
  SDL_Window* window_;
  SDL_Renderer* renderer_ = nullptr;
};

}  // namespace

std::string FramePresenter::PlatformChoice(std::string& why) {
  why.clear();
  return {};
}

std::unique_ptr<FramePresenter> FramePresenter::ForWindow(SDL_Window* window, std::string& error) {
  auto presenter = std::make_unique<WindowSurfacePresenter>(window);
  if (!presenter->Remake(error)) return nullptr;
  return presenter;
}

}  // namespace engine
