#pragma once
// A FreeType face of a font collection held in memory, used by one thread at a time: glyph
// advances straight from the face's metrics table, and glyph coverage rendered with light
// hinting. Each face has a FreeType library of its own, so faces can work on different threads
// at once.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

/// A glyph's coverage cropped to its covered pixels, and where its top-left pixel sits relative
/// to the pen on the baseline (left to the right, top upwards), in pixels. An empty glyph has
/// w = h = 0.
struct GlyphBitmap {
  int w = 0, h = 0;
  float left = 0, top = 0;
  std::vector<uint8_t> alpha;  // w x h, row by row
};

class GlyphRaster {
 public:
  /// The face `index` of a collection in memory (which must outlive it); null when it cannot
  /// be opened.
  [[nodiscard]] static std::unique_ptr<GlyphRaster> Open(const void* data, size_t size, int index);
  ~GlyphRaster();
  GlyphRaster(const GlyphRaster&) = delete;
  GlyphRaster& operator=(const GlyphRaster&) = delete;

  /// The face's glyph for a character (0: none, the face draws its missing-glyph box).
  [[nodiscard]] uint32_t GlyphIndex(char32_t c) const;
  /// Horizontal advance of a glyph in whole pixels at a pixel size, unhinted, rounded up.
  [[nodiscard]] int Advance(uint32_t glyph, int pixelSize);
  /// The ascent above the baseline in whole pixels at a pixel size, rounded up.
  [[nodiscard]] int Ascent(int pixelSize);
  /// The face's ascender, descender (negative below the baseline) and line spacing in whole
  /// pixels at a pixel size, each rounded up, as SDL_ttf reports them for a scalable face.
  void VerticalMetrics(int pixelSize, int& ascent, int& descent, int& lineSkip);
  /// Renders a glyph at a pixel size with light hinting; false when FreeType cannot. `rise` is
  /// how far the top of the glyph's rendered box is above the baseline.
  bool Render(uint32_t glyph, int pixelSize, GlyphBitmap& out, int& rise);

 private:
  GlyphRaster() = default;
  bool SetSize(int pixelSize);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
