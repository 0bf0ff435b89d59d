// The page's frames drawn by the engine: shown through the canvas's 2D context, where the page
// found the browser's WebGL to be a software rasteriser (page.js decides).
#include <SDL2/SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/render/FramePresenter.h"

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

// clang-format off
EM_JS(int, velmora_page_drawing, (char* why, int size), {
  stringToUTF8(String(Module["velmoraDrawingWhy"] || ""), why, size);
  return Module["velmoraDrawing"] === "software" ? 1 : 0;
});

// The frame (RGBA, opaque) onto the canvas. The image is a view of the module's memory, made
// again when the memory grows (a new buffer) or the frame moves; shared memory (a threads build)
// cannot back an image, so there the frame is copied into one.
EM_JS(void, velmora_put_frame, (const void* rgba, int width, int height), {
  const canvas = Module["canvas"];
  let f = Module["velmoraFrame"];
  if (!f || f.canvas !== canvas) {
    f = Module["velmoraFrame"] = {canvas: canvas, context: canvas.getContext("2d", {alpha: false}), image: null};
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
  f.context.putImageData(f.image, 0, 0);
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
    int w = 0, h = 0;
    PixelSize(w, h);
    if (frame_ && frame_->w == w && frame_->h == h) return true;
    Drop();
    frame_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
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

  void Present() override {
    if (!frame_) return;
    const SDL_Surface& frame = *frame_;
    const int w = frame.w, h = frame.h;
    if (rgba_.size() != size_t(w) * size_t(h)) rgba_.assign(size_t(w) * size_t(h), 0);
    // ARGB8888 (blue, green, red, alpha in memory) to the canvas's red, green, blue, alpha, opaque.
    for (int y = 0; y < h; ++y) {
      const auto* in = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(frame.pixels) +
                                                         size_t(y) * size_t(frame.pitch));
      uint32_t* out = rgba_.data() + size_t(y) * size_t(w);
      int x = 0;
#if defined(__wasm_simd128__)
      const v128_t order = wasm_i8x16_make(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
      const v128_t opaque = wasm_i32x4_splat(static_cast<int32_t>(0xff000000u));
      for (; x + 4 <= w; x += 4)
        wasm_v128_store(out + x, wasm_v128_or(wasm_i8x16_swizzle(wasm_v128_load(in + x), order), opaque));
#else
      // Two pixels in each 64-bit step.
      for (; x + 2 <= w; x += 2) {
        uint64_t p;
        std::memcpy(&p, in + x, sizeof p);
        p = 0xff000000ff000000ull | ((p & 0x000000ff000000ffull) << 16) | (p & 0x0000ff000000ff00ull) |
            ((p >> 16) & 0x000000ff000000ffull);
        std::memcpy(out + x, &p, sizeof p);
      }
#endif
      for (; x < w; ++x) {
        const uint32_t p = in[x];
        out[x] = 0xff000000u | ((p & 0xffu) << 16) | (p & 0xff00u) | ((p >> 16) & 0xffu);
      }
    }
    velmora_put_frame(rgba_.data(), w, h);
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
  std::vector<uint32_t> rgba_;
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
