/*
 * Collects per-frame timings in parallel vectors and prints them as percentiles beside the
 * renderer's counters. The run loop adds each frame's work through Add but pushes the intervals
 * itself, so those run one entry short of the frames. A restart request is a flag that running
 * code sets and the loop takes before it times the next frame.
 */
#include "app/FrameReport.h"

#include <algorithm>
#include <utility>

namespace velmora {
namespace {
bool restartAsked = false;
}  // namespace

void RestartFrameReport() { restartAsked = true; }

// Reading also resets the flag, so one request clears the samples once, however often it was made
// before the call.
bool TakeFrameReportRestart() { return std::exchange(restartAsked, false); }

void FrameSamples::Reserve(size_t frames) {
  intervals.reserve(frames);
  work.reserve(frames);
  update.reserve(frames);
  draw.reserve(frames);
}

void FrameSamples::Clear() {
  intervals.clear();
  work.clear();
  update.clear();
  draw.clear();
}

void FrameSamples::Add(double workSeconds, double drawSeconds) {
  work.push_back(workSeconds);
  draw.push_back(drawSeconds);
  // Held at zero, since a drawing time slightly above the whole would otherwise give a negative
  // update.
  update.push_back(std::max(0.0, workSeconds - drawSeconds));
}

engine::RenderStats CountersSince(const engine::RenderStats& before, const engine::RenderStats& now) {
  // Starts from a full copy: only the running totals below become differences, while values of the
  // moment, such as drawCalls and textureBytes, stay as they are now.
  engine::RenderStats since = now;
  since.framesDrawn -= before.framesDrawn;
  since.spriteRasterisations -= before.spriteRasterisations;
  since.glyphRasterisations -= before.glyphRasterisations;
  since.meshRebuilds -= before.meshRebuilds;
  return since;
}

double PercentileMs(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  // With four values, p 0.5 gives index 2, the third smallest; p 1 gives index 4, which is held to
  // 3, the largest.
  return 1000 * v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

void PrintFrameReport(const FrameSamples& s, const engine::RenderStats& stats, std::FILE* out) {
  double total = 0;
  for (double d : s.intervals) total += d;
  auto over = std::count_if(s.work.begin(), s.work.end(), [](double w) { return w > 1.0 / 60; });
  auto line = [&](const char* name, const std::vector<double>& v) {
    std::fprintf(out, "%s p50 %.2f ms, p99 %.2f ms, max %.2f ms", name, PercentileMs(v, 0.5), PercentileMs(v, 0.99),
                 PercentileMs(v, 1));
  };
  // The rate divides intervals, not frames, by their sum: 61 frames with 60 intervals adding up to
  // 1 s print 60.0. Without intervals it prints 0.0 instead of dividing by zero.
  std::fprintf(out, "frames %zu, %.1f frames/s; ", s.work.size(),
               total > 0 ? static_cast<double>(s.intervals.size()) / total : 0.0);
  line("interval", s.intervals);
  std::fputs("; ", out);
  line("work", s.work);
  std::fprintf(out, "; %ld frames over 16.7 ms of work\n", static_cast<long>(over));
  line("update", s.update);
  std::fputs("; ", out);
  line("draw", s.draw);
  std::fputs("\n", out);
  std::fprintf(out,
               "frames drawn %lld, sprite rasterisations %lld, glyph rasterisations %lld, mesh rebuilds %lld, "
               "draw calls in the last frame %d, texture cache %.1f MB\n",
               stats.framesDrawn, stats.spriteRasterisations, stats.glyphRasterisations, stats.meshRebuilds,
               stats.drawCalls, static_cast<double>(stats.textureBytes) / (1 << 20));
}

}  // namespace velmora
