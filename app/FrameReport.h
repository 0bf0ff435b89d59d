#pragma once
// Frame timings of a run and the renderer's counters, printed as the runner's --frame-report
// and by the frame benchmarks.
#include <cstdio>
#include <vector>

#include "engine/render/RenderSystem.h"

namespace velmora {

/// Seconds per frame, one entry a frame.
struct FrameSamples {
  /// Between the starts of two frames (the first frame has none).
  std::vector<double> intervals;
  /// One whole frame: the engine's step and the presentation.
  std::vector<double> work;
  /// The step without its drawing.
  std::vector<double> update;
  /// The drawing alone (0 in frames that drew nothing).
  std::vector<double> draw;
  /// Room for that many frames, so that recording allocates nothing on the way.
  void Reserve(size_t frames);
  /// Forgets every frame recorded (keeping the room).
  void Clear();
  /// Records a frame whose step and presentation took work seconds, draw of them drawing.
  void Add(double work, double draw);
};

/// The p-th percentile (0 to 1) of seconds, in milliseconds; 1 gives the maximum.
[[nodiscard]] double PercentileMs(std::vector<double> seconds, double p);

/// Asks the run under way to drop the frame timings taken so far, so that its report covers only
/// the frames that follow (a benchmark that has reached the stretch it measures).
void RestartFrameReport();
/// Whether a restart was asked for since the last call (the runner asks once a frame).
[[nodiscard]] bool TakeFrameReportRestart();

/// The renderer's counters now, those of its work since `before` (the frame counts, the
/// rasterisations and mesh rebuilds).
[[nodiscard]] engine::RenderStats CountersSince(const engine::RenderStats& before, const engine::RenderStats& now);

/// Prints the timings (rate, interval, work, update, draw: p50, p99, max) and the counters.
void PrintFrameReport(const FrameSamples& samples, const engine::RenderStats& stats, std::FILE* out = stdout);

}  // namespace velmora
