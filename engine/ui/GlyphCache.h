#pragma once
// Glyphs rasterised once per font and pixel size into atlas pages shared by every label.
#include <SDL2/SDL.h>

#include <cstdint>
#include <vector>

#include "engine/ui/Font.h"

namespace engine {

/// Where a glyph sits in the atlas and how it is placed relative to the pen.
struct GlyphInfo {
  /// Atlas page, and the glyph's pixels within it (empty glyphs have w = h = 0).
  int page = -1;
  int x = 0, y = 0, w = 0, h = 0;
  /// Offset of the glyph's top-left pixel from the pen on the baseline, in pixels
  /// (left to the right, top upwards).
  float left = 0, top = 0;
};

/// A glyph of a font at a pixel size.
struct GlyphKey {
  const Font* font = nullptr;
  int pixelSize = 0;
  char32_t character = 0;
};

/// The atlas pages and their glyphs.
class GlyphCache {
 public:
  static constexpr int kPageSize = 1024;
  /// The glyph of a character at a pixel size, rasterised on first use (null when the font
  /// cannot be opened at that size).
  [[nodiscard]] static const GlyphInfo* Get(const Font& font, int pixelSize, char32_t c);
  /// Rasterises the glyphs not cached yet among these, on the main thread and the glyph worker
  /// at once, and adds them to the atlas in the order they are first listed: the atlas is the
  /// same as when each was got in turn.
  static void Rasterise(const std::vector<GlyphKey>& glyphs);
  /// The pixels of a page (white, coverage in alpha).
  [[nodiscard]] static SDL_Surface* PageSurface(int page);
  /// Bumped whenever glyphs are added to a page.
  [[nodiscard]] static uint64_t PageGeneration(int page);
  /// The rows [y0, y1) of a page that changed after generation `since` (0: never seen);
  /// false when none did. Rows outside every change are zero and never sampled.
  [[nodiscard]] static bool ChangedRows(int page, uint64_t since, int& y0, int& y1);
  /// Number of pages.
  [[nodiscard]] static int pageCount();
  /// Glyphs rasterised so far in this process.
  [[nodiscard]] static long long rasterisations();
};

}  // namespace engine
