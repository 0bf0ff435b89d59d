// bench_frames: the busiest duel frame by frame at 1080 x 1920 with the software renderer.
// The heroine's rush is held (a slap, a trail piece and a rolling score every frame, the hit
// faces and the slap particles over the rival) and measured twice over the same number of
// frames: once updated alone, as the headless runner steps it, and once drawn every frame, as
// a window does. Prints the percentiles of update, draw and the whole frame, and the
// renderer's counters over the drawn frames (a steady frame rasterises nothing).
//
//   bench_frames [FRAMES] [SCENE]     (default 1200 frames of GameMainS5)
#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/FrameReport.h"
#include "bench/Rush.h"
#include "engine/ui/GlyphCache.h"
#include "scenes/Scenes.h"

namespace {
double Now() {
  return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}
}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1200;
  const std::string scene = argc > 2 ? argv[2] : "GameMainS5";
  scenes::RegisterAll();
  engine::testing::Harness h;
  bench::Rush rush(h, scene);
  if (!rush.ok()) {
    std::fprintf(stderr, "bench_frames: %s did not reach the heroine's turn\n", scene.c_str());
    return 1;
  }
  engine::RenderSystem& renderer = h.renderer();

  velmora::FrameSamples alone;
  alone.Reserve(size_t(frames));
  renderer.drawEveryFrame = false;
  for (int i = 0; i < frames; ++i) {
    double t = Now();
    rush.Frame();
    alone.Add(Now() - t, 0);
    alone.intervals.push_back(alone.work.back());
  }
  std::printf("%s, rush held, %d frames updated alone (headless):\n", scene.c_str(), frames);
  velmora::PrintFrameReport(alone, renderer.stats());

  renderer.drawEveryFrame = true;
  for (int i = 0; i < 120; ++i) rush.Frame();  // rasterise what the rush shows
  const engine::RenderStats before = renderer.stats();
  velmora::FrameSamples drawn;
  drawn.Reserve(size_t(frames));
  for (int i = 0; i < frames; ++i) {
    double t = Now();
    rush.Frame();
    drawn.Add(Now() - t, renderer.stats().lastDrawSeconds);
    drawn.intervals.push_back(drawn.work.back());  // frames back to back
  }
  const engine::RenderStats during = velmora::CountersSince(before, renderer.stats());
  std::printf(
      "%s, rush held, %d frames updated and drawn at %d x %d (software renderer; counters over these "
      "frames):\n",
      scene.c_str(), frames, renderer.outputWidth(), renderer.outputHeight());
  velmora::PrintFrameReport(drawn, during);
  std::printf("objects %zu, slaps %d\n", h.engine().objects().size(), rush.battle().BintaContinuousCount);
  return 0;
}
