#pragma once
// Text labels: plain and rich text in a box, with the four spacings.
//
// Layout: lines are separated by line breaks ("\n", and "<br>" in rich text); nothing wraps by
// itself. Each character advances the pen by its advance at fontSize plus characterSpacing
// (in hundredths of the font size); a space adds wordSpacing (hundredths of the font size) on
// top. Lines are LineHeight(fontSize) + lineSpacing/100 * fontSize apart, and a line break adds
// paragraphSpacing/100 * fontSize. Rich text understands <line-indent=N>...</line-indent>:
// the lines that start after the opening tag start N units in (N may also be given as "Nem"
// or "N%" of the box width), until the closing tag; also <color=#RRGGBB[AA]>...</color>,
// <size=N>...</size>, <alpha=#AA>, <b>...</b> (the bold face) and <br>. Any other text between
// < and > is shown as it is.
// The text block is placed in the rectangle by `alignment`.
#include <string>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"

namespace engine {

/// Where lines sit in the label's box.
enum class TextAlignment { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

/// A glyph placed by the layout, in the label's local units (pen position on the baseline).
struct TextGlyph {
  char32_t character = 0;
  float x = 0, baseline = 0, advance = 0, size = 0;
  Color32 color;
  int line = 0;
  bool bold = false;
};

/// The result of laying out a label's text.
struct TextLayout {
  std::vector<TextGlyph> glyphs;
  /// Width of each line (from the box's left edge at x = 0 to the pen after its last
  /// character, indent included).
  std::vector<float> lineWidths;
  /// Left indent of each line.
  std::vector<float> lineIndents;
  /// Widest line.
  float width = 0;
  /// From the top of the first line to the bottom of the last.
  float height = 0;
};

/// A text label. Animatable properties: "color.r/g/b/a".
class Text : public Graphic, public Animatable {
 public:
  /// The text (UTF-8).
  std::string text;
  /// The font (null: Font::Default()).
  FontPtr font;
  /// Em size in units.
  float fontSize = 36;
  /// Placement of the lines in the box.
  TextAlignment alignment = TextAlignment::TopLeft;
  /// Extra advance after each character, in hundredths of the font size.
  float characterSpacing = 0;
  /// Extra advance of each space, in hundredths of the font size.
  float wordSpacing = 0;
  /// Extra distance between lines, in hundredths of the font size.
  float lineSpacing = 0;
  /// Extra distance after each line break, in hundredths of the font size.
  float paragraphSpacing = 0;
  /// Whether tags are interpreted (false: the text is shown as it is).
  bool richText = true;

  /// Width of the widest line as it would be drawn, in units.
  [[nodiscard]] float preferredWidth() const;
  /// Height of all lines as they would be drawn, in units.
  [[nodiscard]] float preferredHeight() const;
  /// The layout of the current text (cached until a field changes).
  [[nodiscard]] const TextLayout& layout() const;
  /// Number of lines.
  [[nodiscard]] int lineCount() const { return static_cast<int>(layout().lineWidths.size()); }
  /// Rebuilds the mesh now.
  void ForceMeshUpdate() {
    SetVerticesDirty();
    Rebuild();
  }
  /// The text without tags, as it is drawn (line breaks as "\n").
  [[nodiscard]] std::string GetParsedText() const;
  /// Output pixels per unit the label is drawn at: the frame's pixels per world unit times the
  /// label's own scale in the world. Its glyphs are rasterised at their drawn pixel size and
  /// drawn one texel per pixel; while this scale changes from frame to frame (an animated
  /// scale), they are rasterised at the next step up of a ladder of quarter octaves instead and
  /// drawn scaled, so that the animation rasterises a few sizes, not one per frame.
  [[nodiscard]] float drawnScale() const;

  bool SetAnimatedFloat(const std::string& property, float value) override;

 protected:
  void OnPopulateMesh(VertexHelper& vh) override;
  [[nodiscard]] uint64_t ContentHash() const override;
  void DrawMesh(RenderContext& ctx, const VertexHelper& vh, Color tint) override;

 private:
  [[nodiscard]] uint64_t LayoutHash() const;
  mutable TextLayout layout_;
  mutable uint64_t layoutHash_ = 0;
  // The drawn scale at the last engine frame it was asked in, whether it had changed since the
  // frame before, and the scale the glyphs are rasterised at.
  mutable float lastScale_ = 0, rasterScale_ = 0;
  mutable long long scaleFrame_ = -2;
  mutable bool scaling_ = false;
};

}  // namespace engine
