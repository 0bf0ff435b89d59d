// The page's frames drawn by the engine: shown through the canvas's 2D context, where the page
// found the browser's WebGL to be a software rasteriser (page.js decides).
#include <SDL2/SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/render/FramePresenter.h"

// clang-format off
EM_JS(int, velmora_page_drawing, (char* why, int size), {
  stringToUTF8(String(Module["velmoraDrawingWhy"] || ""), why, size);
  return Module["velmoraDrawing"] === "software" ? 1 : 0;
});

// The frame's changed rectangles (x, y, w, h each, `count` of them, in `rects`) onto the canvas;
// the frame is RGBA, opaque there, rows of 4 x width bytes (SDL's pitch for 32-bit pixels). The
// image is a view of the module's memory, made again when the memory grows (a new buffer) or the
// frame moves; shared memory (a threads build) cannot back an image, so there the frame is copied
// into one. A canvas whose context is new (a new canvas) is given the whole frame.
EM_JS(void, velmora_put_frame, (const void* rgba, int width, int height, const int* rects, int count), {
  const canvas = Module["canvas"];
  let f = Module["velmoraFrame"];
  let whole = false;
  if (!f || f.canvas !== canvas) {
    f = Module["velmoraFrame"] = {canvas: canvas, context: canvas.getContext("2d", {alpha: false}), image: null};
    whole = true;
  }
  if (!f.context) return;
  if (!f.image || f.at !== rgba || f.image.width !== width || f.image.height !== height || f.buffer !== HEAPU8.buffer) {
    f.at = rgba;
    f.buffer = HEAPU8.buffer;
    f.bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
    f.shared = typeof SharedArrayBuffer !== "undefined" && HEAPU8.buffer instanceof SharedArrayBuffer;
    f.image = f.shared ? new ImageData(width, height) : new ImageData(f.bytes, width, height);
  }
  if (f.shared) f.image.data.set(f.bytes);
  if (whole) {
    f.context.putImageData(f.image, 0, 0);
    return;
  }
  for (let i = 0; i < count; ++i) {
    const r = (rects >> 2) + 4 * i;
    f.context.putImageData(f.image, 0, 0, HEAP32[r], HEAP32[r + 1], HEAP32[r + 2], HEAP32[r + 3]);
  }
});
// clang-format on

namespace engine {
namespace {

class CanvasPresenter final : public FramePresenter {
 public:
  ~CanvasPresenter() override { Drop(); }
  CanvasPresenter() = default;
  CanvasPresenter(const CanvasPresenter&) = delete;
  CanvasPresenter& operator=(const CanvasPresenter&) = delete;

  [[nodiscard]] bool Stale() const override {
    int w = 0, h = 0;
    PixelSize(w, h);
    return !frame_ || frame_->w != w || frame_->h != h;
  }
  bool Remake(std::string& error) override {
    if (!Stale()) return true;
    int w = 0, h = 0;
    PixelSize(w, h);
    Drop();
    // Red, green, blue in memory, then a byte unused: the canvas's own order (its fourth byte made
    // opaque when shown), which SDL's own blitters draw onto as fast as onto ARGB.
    frame_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_BGR888);
    renderer_ = frame_ ? SDL_CreateSoftwareRenderer(frame_) : nullptr;
    if (!renderer_) {
      error = std::string("cannot make the canvas's frame: ") + SDL_GetError();
      Drop();
      return false;
    }
    return true;
  }
  [[nodiscard]] SDL_Surface* Frame() override { return frame_; }
  [[nodiscard]] SDL_Renderer* renderer() const override { return renderer_; }

  void Present(const std::vector<SDL_Rect>& changed) override {
    if (!frame_ || changed.empty()) return;
    // SDL leaves the unused fourth byte clear where it draws; the canvas keeps what it is given as
    // the alpha, so it is made opaque in what changed, two pixels in each 64-bit step.
    auto* pixels = static_cast<uint8_t*>(frame_->pixels);
    for (const SDL_Rect& r : changed)
      for (int y = r.y; y < r.y + r.h; ++y) {
        uint8_t* row = pixels + size_t(y) * size_t(frame_->pitch) + size_t(r.x) * 4;
        const size_t bytes = size_t(r.w) * 4;
        size_t at = 0;
        for (; at + 8 <= bytes; at += 8) {
          uint64_t p;
          std::memcpy(&p, row + at, sizeof p);
          p |= 0xff000000ff000000ull;
          std::memcpy(row + at, &p, sizeof p);
        }
        for (; at + 4 <= bytes; at += 4) row[at + 3] = 255;
      }
    static_assert(sizeof(SDL_Rect) == 4 * sizeof(int));
    velmora_put_frame(frame_->pixels, frame_->w, frame_->h, &changed.front().x, static_cast<int>(changed.size()));
  }

 private:
  // The canvas's size in pixels (the page sets it from its layout and the device's pixel ratio).
  static void PixelSize(int& width, int& height) {
    width = height = 0;
    if (emscripten_get_canvas_element_size("#canvas", &width, &height) != EMSCRIPTEN_RESULT_SUCCESS) width = height = 0;
    width = std::clamp(width, 1, 8192), height = std::clamp(height, 1, 8192);
  }
  void Drop() {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (frame_) SDL_FreeSurface(frame_);
    renderer_ = nullptr, frame_ = nullptr;
  }
  SDL_Surface* frame_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
};

}  // namespace

std::string FramePresenter::PlatformChoice(std::string& why) {
  char reason[512] = {};
  const bool own = velmora_page_drawing(reason, static_cast<int>(sizeof reason)) != 0;
  why = reason[0] ? reason : (own ? "the engine's own drawing" : "WebGL");
  return own ? "software" : "sdl";
}

std::unique_ptr<FramePresenter> FramePresenter::ForWindow(SDL_Window*, std::string& error) {
  auto presenter = std::make_unique<CanvasPresenter>();
  if (!presenter->Remake(error)) return nullptr;
  return presenter;
}

}  // namespace engine
