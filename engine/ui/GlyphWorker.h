#pragma once
// The glyph worker: one background thread that renders glyphs alongside the main thread, so
// that a page of new glyphs is rasterised on two cores. It also opens the faces it renders
// with, once per font, as soon as a font is opened.
//
// Work is given in lanes: lane 0 is the calling (main) thread, lane 1 the worker. Each lane
// uses faces of its own (FreeType faces are not thread-safe). A build without threads (the page,
// unless it is built with them) has no worker: posted tasks run at once and every item on lane 0,
// which draws the same glyphs.
#include <functional>

namespace engine {

class GlyphWorker {
 public:
  /// Runs a task on the worker after the tasks posted before it (the worker's own faces are
  /// opened this way).
  static void Post(std::function<void()> task);
  /// Runs item(i, lane) for every i in [0, n) on the calling thread (lane 0) and the worker
  /// (lane 1), each item once; an item the worker declines (returns false) is run again on
  /// lane 0, which must not decline. Returns when every item is done. When the worker is busy
  /// the calling thread does every item itself. `between`, when given, runs on the calling
  /// thread after each item it did (to use the results that are ready while the worker goes on).
  static void ForEach(int n, const std::function<bool(int, int)>& item, const std::function<void()>& between = {});
};

}  // namespace engine
