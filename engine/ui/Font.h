#pragma once
// Fonts: the faces of Noto Sans CJK (Debian package fonts-noto-cjk), one per script
// convention, read with FreeType (and SDL2_ttf for the few glyphs only its shaping draws) in
// every run, headless included, so that measured widths are the same everywhere.
//
// A font is opened when it is first measured or drawn, not when it is got: a run opens the faces
// of the languages it shows, and the glyph worker's face of a font only once that font's glyphs
// are rasterised (a run that draws nothing never opens one).
//
// Measurements are in units of the label's font size: a font size of 40 makes the em 40 units.
// They are the face's advances without hinting at a reference size (read from its metrics table
// through FreeType, the whole pixels SDL_ttf measures), scaled linearly, so a text measures the
// same at every size and on every screen.
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/ui/GlyphRaster.h"

namespace engine {

/// The faces of the collection: Japanese, Korean, simplified and traditional Chinese forms.
enum class FontFace { JP, KR, SC, TC };

/// One face and weight of the collection.
class Font {
 public:
  /// The font of a face and weight; null (logged once, naming the package) when the
  /// collection is not installed. A font that is there but cannot be opened logs it when first
  /// used and measures and draws nothing.
  [[nodiscard]] static std::shared_ptr<Font> Get(FontFace face, bool bold = false);
  /// Japanese regular: the font of labels that name none.
  [[nodiscard]] static std::shared_ptr<Font> Default();
  /// The font of a language: 0 Japanese, 1 English, 2 traditional Chinese, 3 simplified
  /// Chinese, 4 Korean, 5 French, 6 other (Latin texts use the Japanese face).
  [[nodiscard]] static std::shared_ptr<Font> ForLanguage(int languageNo, bool bold = false);
  /// A font by name: "NotoSansCJK-JP", "NotoSansCJK-KR-Bold", ... (null when unknown).
  [[nodiscard]] static std::shared_ptr<Font> Find(const std::string& name);
  /// Whether the collection is installed and its Japanese face opens; otherwise error says what
  /// to install.
  [[nodiscard]] static bool CheckAvailable(std::string& error);

  /// "NotoSansCJK-JP", "NotoSansCJK-SC-Bold", ...
  [[nodiscard]] const std::string& name() const { return name_; }
  [[nodiscard]] FontFace face() const { return face_; }
  [[nodiscard]] bool bold() const { return bold_; }
  /// The collection file and the face index within it.
  [[nodiscard]] const std::string& filePath() const { return file_; }
  [[nodiscard]] int faceIndex() const { return index_; }

  /// Horizontal advance of a character at a font size, in units.
  [[nodiscard]] float Advance(char32_t c, float size) const;
  /// Height of the ascender above the baseline at a font size.
  [[nodiscard]] float Ascent(float size) const;
  /// Depth of the descender below the baseline (positive) at a font size.
  [[nodiscard]] float Descent(float size) const;
  /// Baseline to baseline distance at a font size.
  [[nodiscard]] float LineHeight(float size) const;
  /// Whether the face has a glyph for the character.
  [[nodiscard]] bool HasGlyph(char32_t c) const;
  /// Whether the font has been opened (it opens when first measured or drawn).
  [[nodiscard]] bool opened() const;
  /// Whether the glyph worker has been asked to open a face of this font.
  [[nodiscard]] bool workerLaneStarted() const;

  Font(FontFace face, bool bold, std::string file, int index);  // use Get
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  struct Handle;
  /// The SDL_ttf face at a pixel size, light hinting; valid until it is sized again.
  [[nodiscard]] void* OpenedAt(int pixelSize) const;
  /// Renders a glyph at a pixel size with light hinting, cropped to its covered pixels, on a lane
  /// of the glyph worker (0: the main thread, 1: the worker, with faces of its own). False when
  /// that lane cannot: lane 1 before its face is open or for a glyph only SDL_ttf's shaping
  /// draws right (a character the face lacks, an invisible one, one reaching above the ascent),
  /// lane 0 when the font cannot be sized. Lane 1 is the worker's own: used on no other thread
  /// while the worker may be rendering.
  bool Render(int lane, int pixelSize, char32_t c, GlyphBitmap& out) const;
  /// Opens the font if it is not yet and, once, has the glyph worker open a face of its own for
  /// lane 1. Main thread, before glyphs are rendered on both lanes.
  void StartWorkerLane() const;

 private:
  // The handle, opened on first use (main thread).
  const Handle& Opened() const;
  bool RenderShaped(int pixelSize, char32_t c, GlyphBitmap& out) const;
  FontFace face_;
  bool bold_;
  std::string file_, name_;
  int index_;
  std::unique_ptr<Handle> handle_;
  mutable std::unordered_map<char32_t, float> advances_;
};

/// A shared font reference.
using FontPtr = std::shared_ptr<Font>;

}  // namespace engine
