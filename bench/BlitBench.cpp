// The off-screen quad blitter alone: a large picture (an opaque disc with a soft rim on a clear
// ground, as a fighter's part is) drawn onto a 1080 x 1920 surface upright at its own size,
// turned, and turned and stretched, with each way of computing a pixel and on 1 or 2 threads.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/core/ForkJoin.h"
#include "engine/render/SoftBlit.h"

namespace {
using namespace engine;

struct Fixture {
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 1080, 1920, 32, SDL_PIXELFORMAT_ARGB8888);
  SoftPicture picture;
  Fixture() {
    const int w = 578, h = 686;
    std::vector<uint32_t> texels(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const float dx = (float(x) - w / 2.0f) / (w / 2.2f), dy = (float(y) - h / 2.0f) / (h / 2.2f);
        const float d = std::sqrt(dx * dx + dy * dy);
        const float a = std::clamp((1.0f - d) * 40.0f, 0.0f, 1.0f);
        texels[size_t(y) * size_t(w) + size_t(x)] =
            (uint32_t(a * 255) << 24) | (uint32_t(180 + x % 60) << 16) | (uint32_t(90 + y % 90) << 8) | 60u;
      }
    picture = SoftPicture(texels.data(), w, h, w);
    SDL_FillRect(target, nullptr, 0xff203040u);
  }
  ~Fixture() { SDL_FreeSurface(target); }
};

SoftQuad Quad(const Fixture& f, float degrees, float stretch) {
  SoftQuad q;
  const float r = degrees * 3.14159265f / 180.0f, w = 578 * stretch, h = 686 / stretch;
  q.u = {std::cos(r) * w, std::sin(r) * w};
  q.v = {-std::sin(r) * h, std::cos(r) * h};
  q.tl = {300, 500};
  if (degrees == 0 && stretch == 1) q.u = {578, 0}, q.v = {0, 686};
  q.picture = &f.picture;
  q.src = {0, 0, 578, 686};
  return q;
}

void BM_BlitQuad(benchmark::State& state) {
  static Fixture f;
  const float degrees = float(state.range(0)), stretch = float(state.range(1)) / 100.0f;
  const auto path = state.range(2) == 1   ? SoftBlitPath::Best
                    : state.range(2) == 2 ? SoftBlitPath::Sse2
                                          : SoftBlitPath::Plain;
  const int parts = int(state.range(3));
  ForkJoin team(parts);
  const SoftQuad q = Quad(f, degrees, stretch);
  const SDL_Rect clip{0, 0, 1080, 1920};
  for (auto _ : state) team.Run([&](int part) { BlitQuad(f.target, clip, q, part, parts, path); });
  state.SetItemsProcessed(state.iterations() * 578 * 686);
}
// degrees, stretch in %, path (0 plain, 1 the best, 2 SSE2 only), threads
BENCHMARK(BM_BlitQuad)
    ->ArgNames({"deg", "stretch", "vector", "threads"})
    ->Args({0, 100, 1, 1})
    ->Args({15, 100, 0, 1})
    ->Args({15, 100, 1, 1})
    ->Args({15, 110, 1, 1})
    ->Args({15, 100, 1, 2})
    ->Args({15, 100, 2, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
