/*
 * Measures and renders the glyphs of one FreeType face held in caller-owned memory. Open creates
 * the library and the face, and the metric and rendering methods then bring the face to the wanted
 * pixel size through SetSize. The current size and the loaded glyph live in the face itself, so
 * calls on one object change shared state and cannot overlap. Glyphs are addressed by face index,
 * which GlyphIndex finds from a character.
 */
#include "engine/ui/GlyphRaster.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>

namespace engine {

struct GlyphRaster::Impl {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  int size = 0;
  // The horizontal scale of the last size advances were asked at (16.16).
  int advanceSize = 0;
  FT_Fixed advanceScale = 0;
  // The face goes before its library, because FT_Done_FreeType also destroys the faces the library
  // still owns. Either may be null when Open stopped part-way.
  ~Impl() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

std::unique_ptr<GlyphRaster> GlyphRaster::Open(const void* data, size_t size, int index) {
  std::unique_ptr<GlyphRaster> r(new GlyphRaster);
  r->impl_ = std::make_unique<Impl>();
  Impl& i = *r->impl_;
  if (FT_Init_FreeType(&i.library) != 0) return nullptr;
  if (FT_New_Memory_Face(i.library, static_cast<const FT_Byte*>(data), static_cast<FT_Long>(size), index, &i.face) !=
      0) {
    // Keeps the destructor from releasing a face that was never opened; dropping r still frees the
    // library.
    i.face = nullptr;
    return nullptr;
  }
  return r;
}

GlyphRaster::~GlyphRaster() = default;

uint32_t GlyphRaster::GlyphIndex(char32_t c) const { return FT_Get_Char_Index(impl_->face, FT_ULong(c)); }

// The em is the pixel size at 72 dpi, as SDL_ttf sizes its faces.
bool GlyphRaster::SetSize(int pixelSize) {
  if (impl_->size == pixelSize) return true;
  // A zero width means the same as the height, and zero resolutions mean 72 dpi, so 40 pixels are
  // passed as 2560. The size is recorded only after success, so a failed one is tried again.
  if (FT_Set_Char_Size(impl_->face, 0, FT_F26Dot6(pixelSize) * 64, 0, 0) != 0) return false;
  impl_->size = pixelSize;
  return true;
}

int GlyphRaster::Advance(uint32_t glyph, int pixelSize) {
  Impl& i = *impl_;
  // The scale is kept apart from the face's current size: after a Render at another size, advances
  // at advanceSize still need no resizing.
  if (i.advanceSize != pixelSize) {
    if (!SetSize(pixelSize)) return 0;
    i.advanceSize = pixelSize, i.advanceScale = i.face->size->metrics.x_scale;
  }
  // The design units from the metrics table (no outline loaded), scaled to 26.6 pixels as an
  // unhinted load scales them, rounded up to a whole pixel.
  FT_Fixed units = 0;
  if (FT_Get_Advance(i.face, glyph, FT_LOAD_NO_SCALE, &units) != 0) return 0;
  FT_Pos advance = FT_MulFix(units, i.advanceScale);
  // Half an em at 33 pixels is 1056 in 26.6 units, and (1056 + 63) >> 6 gives 17.
  return static_cast<int>((advance + 63) >> 6);
}

int GlyphRaster::Ascent(int pixelSize) {
  if (!SetSize(pixelSize)) return 0;
  return static_cast<int>((FT_MulFix(impl_->face->ascender, impl_->face->size->metrics.y_scale) + 63) >> 6);
}

void GlyphRaster::VerticalMetrics(int pixelSize, int& ascent, int& descent, int& lineSkip) {
  ascent = descent = lineSkip = 0;
  if (!SetSize(pixelSize)) return;
  const FT_Face f = impl_->face;
  const FT_Fixed scale = f->size->metrics.y_scale;
  auto ceil = [](FT_Pos v) { return static_cast<int>((v + 63) >> 6); };  // 26.6 pixels up to a whole one
  ascent = ceil(FT_MulFix(f->ascender, scale));
  // Rounding up moves a negative descender towards the baseline: -160, or 2.5 pixels below,
  // becomes -97 >> 6 = -2.
  descent = ceil(FT_MulFix(f->descender, scale));
  lineSkip = ceil(FT_MulFix(f->height, scale));
}

bool GlyphRaster::Render(uint32_t glyph, int pixelSize, GlyphBitmap& out, int& rise) {
  out = GlyphBitmap{};
  rise = 0;
  FT_Face f = impl_->face;
  if (!SetSize(pixelSize) || FT_Load_Glyph(f, glyph, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) != 0) return false;
  if (f->glyph->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(f->glyph, FT_RENDER_MODE_NORMAL) != 0) return false;
  const FT_Bitmap& b = f->glyph->bitmap;
  // The code below reads one byte per pixel with rows stored top down, so other pixel modes and
  // upward pitches are refused.
  if (b.pixel_mode != FT_PIXEL_MODE_GRAY || b.pitch < 0) return false;
  const int w = static_cast<int>(b.width), h = static_cast<int>(b.rows);
  // Taken before cropping, so it is set for a glyph with no covered pixels too.
  rise = f->glyph->bitmap_top;
  auto row = [&](int y) { return b.buffer + size_t(y) * size_t(b.pitch); };
  // Crop to the covered pixels.
  int x0 = w, y0 = h, x1 = -1, y1 = -1;
  for (int y = 0; y < h; ++y) {
    const uint8_t* r = row(y);
    int first = 0;
    while (first < w && !r[first]) ++first;
    if (first == w) continue;
    int last = w - 1;
    while (!r[last]) --last;
    x0 = std::min(x0, first), x1 = std::max(x1, last);
    y0 = std::min(y0, y), y1 = y;
  }
  // No pixel is covered, as with a space: success, with out left empty.
  if (x1 < 0) return true;
  out.w = x1 - x0 + 1, out.h = y1 - y0 + 1;
  out.left = static_cast<float>(f->glyph->bitmap_left + x0);
  // Each blank row cropped from the top lowers the offset: a box top of 30 with two blank rows
  // gives 28.
  out.top = static_cast<float>(f->glyph->bitmap_top - y0);
  out.alpha.resize(size_t(out.w) * size_t(out.h));
  for (int y = 0; y < out.h; ++y) std::copy_n(row(y0 + y) + x0, out.w, out.alpha.data() + size_t(y) * size_t(out.w));
  return true;
}

}  // namespace engine
