/*
 * Turns a label's string into coloured, textured quads in three stages. The layout stage decodes
 * the UTF-8, applies the tags and places glyphs from the block's top-left corner, and its result
 * is kept under a hash of its inputs. ContentHash then settles the scale at which glyphs are
 * rasterised, and OnPopulateMesh relies on that choice when it aligns the block and takes bitmaps
 * from the glyph cache. DrawMesh finally converts the quads to output pixels and submits them by
 * atlas page. The cached layout and scale state are mutable, so const calls update them too.
 */
#include "engine/ui/Text.h"

#include <cmath>
#include <cstdlib>

#include "engine/core/Time.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Renderer.h"
#include "engine/ui/GlyphCache.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiHash.h"

namespace engine {
namespace {
// Decodes one UTF-8 character at i (advancing i); a malformed byte reads as U+FFFD.
char32_t NextChar(const std::string& s, size_t& i) {
  auto b = static_cast<unsigned char>(s[i]);
  int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  // Catches a stray continuation byte, which gets length 0, and a sequence cut off by the end of
  // the string. The check also keeps the loop below from reading past the end.
  if (len == 0 || i + size_t(len) > s.size()) {
    ++i;
    return 0xFFFD;
  }
  // Keeps the payload bits of the lead byte; the loop adds six bits per continuation byte. For C3
  // A9, 3 shifted by six plus 0x29 gives U+00E9.
  char32_t c = len == 1 ? b : len == 2 ? b & 0x1F : len == 3 ? b & 0x0F : b & 0x07;
  for (int k = 1; k < len; ++k) {
    auto cb = static_cast<unsigned char>(s[i + size_t(k)]);
    if ((cb & 0xC0) != 0x80) {
      // Only the lead byte is skipped, so the byte that broke the sequence is decoded on its own:
      // C3 41 reads as U+FFFD and then A.
      ++i;
      return 0xFFFD;
    }
    c = (c << 6) | (cb & 0x3F);
  }
  i += size_t(len);
  return c;
}

// Reverses NextChar for GetParsedText. The ranges select one to four bytes; U+20AC, for instance,
// becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80)
    out += static_cast<char>(c);
  else if (c < 0x800)
    out += static_cast<char>(0xC0 | (c >> 6)), out += static_cast<char>(0x80 | (c & 0x3F));
  else if (c < 0x10000)
    out += static_cast<char>(0xE0 | (c >> 12)), out += static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
        out += static_cast<char>(0x80 | (c & 0x3F));
  else
    out += static_cast<char>(0xF0 | (c >> 18)), out += static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F)), out += static_cast<char>(0x80 | (c & 0x3F));
}

// Characters that receive word spacing and are skipped when glyphs are rasterised and drawn. Line
// breaks are absent because the layout loop consumes them first.
bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0xA0 || c == 0x3000; }

// Accepts the text only if strtof consumes it to the end, so "12a" is refused. out may be
// overwritten even on failure, so callers must test the result before using it.
bool ParseNumber(const std::string& v, float& out) {
  if (v.empty()) return false;
  char* end = nullptr;
  out = std::strtof(v.c_str(), &end);
  return end && *end == 0;
}

// A length of a tag: units, "Nem" (of the font size), "N%" (of a reference), "Npx".
bool ParseLength(std::string v, float em, float percentOf, float& out) {
  // A leading quote removes the first and the last character, whatever the last one is. A lone
  // quote leaves an empty string, which ParseNumber refuses.
  if (!v.empty() && (v.front() == '"' || v.front() == '\'')) v = v.substr(1, v.size() >= 2 ? v.size() - 2 : 0);
  float scale = 1;
  if (v.ends_with("em"))
    v.resize(v.size() - 2), scale = em;
  else if (v.ends_with("px"))
    v.resize(v.size() - 2);
  else if (v.ends_with("%"))
    v.resize(v.size() - 1), scale = percentOf / 100.0f;
  float n = 0;
  if (!ParseNumber(v, n)) return false;
  out = n * scale;
  return true;
}

bool ParseColor(std::string v, Color32& out) {
  if (!v.empty() && (v.front() == '"' || v.front() == '\'')) v = v.substr(1, v.size() >= 2 ? v.size() - 2 : 0);
  static const std::pair<const char*, Color32> kNames[] = {
      {"white", {255, 255, 255}}, {"black", {0, 0, 0}},      {"red", {255, 0, 0}},      {"green", {0, 255, 0}},
      {"blue", {0, 0, 255}},      {"yellow", {255, 255, 0}}, {"orange", {255, 128, 0}}, {"purple", {160, 32, 240}}};
  for (auto& [n, c] : kNames)
    if (v == n) return out = c, true;
  if (v.size() < 2 || v[0] != '#') return false;
  std::string hex = v.substr(1);
  for (char ch : hex)
    if (!std::isxdigit(static_cast<unsigned char>(ch))) return false;
  auto byte = [&](size_t at, size_t len) {
    unsigned long x = std::strtoul(hex.substr(at, len).c_str(), nullptr, 16);
    // A single digit is repeated by multiplying by 17, so "f" gives 255 and "8" gives 136, the
    // same as "ff" and "88".
    return static_cast<uint8_t>(len == 1 ? x * 17 : x);
  };
  if (hex.size() == 3 || hex.size() == 4) {
    out = {byte(0, 1), byte(1, 1), byte(2, 1), hex.size() == 4 ? byte(3, 1) : uint8_t(255)};
    return true;
  }
  if (hex.size() == 6 || hex.size() == 8) {
    out = {byte(0, 2), byte(2, 2), byte(4, 2), hex.size() == 8 ? byte(6, 2) : uint8_t(255)};
    return true;
  }
  return false;
}

constexpr int kMaxGlyphPixels = 512;
}  // namespace

// Any field that layout() reads must be mixed in here, or changing it would leave the old layout
// in place. Alignment only moves the finished block, so it enters through ContentHash instead. The
// font counts by its address.
uint64_t Text::LayoutHash() const {
  using namespace uihash;
  uint64_t h = Mix(kSeed, std::string_view(text));
  h = Mix(h, reinterpret_cast<uint64_t>(font.get()));
  h = Mix(Mix(Mix(Mix(Mix(h, fontSize), characterSpacing), wordSpacing), lineSpacing), paragraphSpacing);
  h = Mix(h, uint64_t(richText));
  // Percent indents refer to the box width.
  auto* rt = gameObject() ? gameObject()->GetComponent<RectTransform>() : nullptr;
  return Mix(h, rt ? rt->rect().width : 0.0f);
}

const TextLayout& Text::layout() const {
  uint64_t h = LayoutHash();
  // A stored hash of 0 means nothing has been laid out yet. The returned reference is to the
  // member itself, so the next relayout changes what the caller holds.
  if (h == layoutHash_ && layoutHash_ != 0) return layout_;
  layoutHash_ = h;
  layout_ = TextLayout{};
  FontPtr regular = font ? font : Font::Default();
  // Without a font the layout has no glyphs, no lines and zero size. With a font, even an empty
  // text has one line.
  if (!regular) return layout_;
  FontPtr boldFont = Font::Get(regular->face(), true);
  auto* rt = gameObject() ? gameObject()->GetComponent<RectTransform>() : nullptr;
  float boxWidth = rt ? rt->rect().width : 0;

  // The bottom entries of both stacks are the defaults, and the closing tags never pop them, so
  // back() is valid even with surplus closing tags.
  std::vector<Color32> colors{Color32{255, 255, 255, 255}};
  std::vector<float> sizes{fontSize};
  int boldDepth = 0;
  float indent = 0;  // applies to lines that start from now on
  float x = 0;
  int line = 0;
  std::vector<float> lineMax{0};
  std::vector<bool> paragraphAfter;
  layout_.lineIndents.push_back(0);
  // Closes the current line at the pen position and opens the next at the indent in force.
  // lineIndents and lineMax already hold an entry for the open line, while lineWidths and
  // paragraphAfter receive theirs when it closes, the last one after the loop.
  auto newLine = [&](bool paragraph) {
    layout_.lineWidths.push_back(x);
    paragraphAfter.push_back(paragraph);
    ++line;
    x = indent;
    layout_.lineIndents.push_back(indent);
    lineMax.push_back(0);
  };
  const std::string& s = text;
  size_t i = 0;
  while (i < s.size()) {
    if (richText && s[i] == '<') {
      size_t close = s.find('>', i + 1);
      // A bracket with no partner, or with one more than 128 bytes away, is ordinary text. The
      // same happens to an unknown or unparsable tag: its "<" is drawn and scanning resumes at the
      // next byte.
      if (close != std::string::npos && close - i <= 128) {
        std::string tag = s.substr(i + 1, close - i - 1);
        std::string name = tag, value;
        if (size_t eq = tag.find('='); eq != std::string::npos) name = tag.substr(0, eq), value = tag.substr(eq + 1);
        for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        bool known = true;
        float em = sizes.back();
        if (name == "line-indent") {
          float v = 0;
          known = ParseLength(value, em, boxWidth, v);
          if (known) indent = v;
        } else if (name == "/line-indent") {
          indent = 0;
        } else if (name == "color") {
          Color32 c;
          known = ParseColor(value, c);
          if (known) colors.push_back(c);
        } else if (name == "/color") {
          if (colors.size() > 1) colors.pop_back();
        } else if (name == "alpha") {
          Color32 c;
          // Reuses the eight-digit colour form: "#80" becomes "#00000080" and yields alpha 128.
          // The alpha is written into the top colour entry, so popping that entry with a closing
          // color tag also ends it.
          known = value.size() == 3 && ParseColor("#000000" + value.substr(1), c);
          if (known) colors.back().a = c.a;
        } else if (name == "size") {
          float v = 0;
          std::string val = value;
          // A sign makes the value an offset from the current size, while "em" and "%" still refer
          // to fontSize. With fontSize 36, "50%" gives 18 and "+10" gives 46. Negative results
          // become 0, and such glyphs are not drawn.
          bool relative = !val.empty() && (val[0] == '+' || val[0] == '-');
          known = ParseLength(val, fontSize, fontSize, v);
          if (known) sizes.push_back(std::max(relative ? sizes.back() + v : v, 0.0f));
        } else if (name == "/size") {
          if (sizes.size() > 1) sizes.pop_back();
        } else if (name == "b") {
          ++boldDepth;
        } else if (name == "/b") {
          boldDepth = std::max(boldDepth - 1, 0);
        } else if (name == "br") {
          newLine(true);
        } else {
          known = false;
        }
        if (known) {
          i = close + 1;
          continue;
        }
      }
    }
    char32_t c = NextChar(s, i);
    if (c == U'\r') continue;
    if (c == U'\n') {
      newLine(true);
      continue;
    }
    float size = sizes.back();
    bool bold = boldDepth > 0 && boldFont;
    const Font& f = bold ? *boldFont : *regular;
    // Spacing follows the glyph's own size: characterSpacing 5 at size 40 adds 2 units.
    float adv = f.Advance(c, size) + characterSpacing / 100.0f * size;
    if (IsSpace(c)) adv += wordSpacing / 100.0f * size;
    if (c == U'\t') adv += f.Advance(U' ', size) * 3;
    TextGlyph g;
    g.character = c, g.x = x, g.advance = adv, g.size = size, g.color = colors.back(), g.line = line, g.bold = bold;
    layout_.glyphs.push_back(g);
    lineMax[size_t(line)] = std::max(lineMax[size_t(line)], size);
    x += adv;
  }
  layout_.lineWidths.push_back(x);
  paragraphAfter.push_back(false);
  // Baselines: the first line's ascent from the top, then line heights plus the spacings.
  std::vector<float> baselines(lineMax.size());
  for (size_t k = 0; k < lineMax.size(); ++k) {
    // A line without glyphs takes fontSize, so blank lines keep their height. The gap above a line
    // depends on that line's own largest size, measured with the regular face even where bold
    // glyphs are used.
    float sz = lineMax[k] > 0 ? lineMax[k] : fontSize;
    if (k == 0)
      baselines[k] = regular->Ascent(sz);
    else
      baselines[k] = baselines[k - 1] + regular->LineHeight(sz) + lineSpacing / 100.0f * fontSize +
                     (paragraphAfter[k - 1] ? paragraphSpacing / 100.0f * fontSize : 0);
  }
  for (auto& g : layout_.glyphs) g.baseline = baselines[size_t(g.line)];
  float lastSize = lineMax.back() > 0 ? lineMax.back() : fontSize;
  layout_.height = baselines.back() + regular->Descent(lastSize);
  for (float w : layout_.lineWidths) layout_.width = std::max(layout_.width, w);
  return layout_;
}

float Text::preferredWidth() const { return layout().width; }
float Text::preferredHeight() const { return layout().height; }

std::string Text::GetParsedText() const {
  const TextLayout& l = layout();
  std::string out;
  int line = 0;
  for (auto& g : l.glyphs) {
    for (; line < g.line; ++line) out += '\n';
    AppendUtf8(out, g.character);
  }
  for (; line + 1 < static_cast<int>(l.lineWidths.size()); ++line) out += '\n';
  return out;
}

bool Text::SetAnimatedFloat(const std::string& property, float value) {
  return ApplyColorProperty(color, property, value);
}

float Text::drawnScale() const { return pixelScale * (gameObject() ? std::abs(transform()->lossyScale().y) : 1.0f); }

uint64_t Text::ContentHash() const {
  using namespace uihash;
  uint64_t h = Mix(Graphic::ContentHash(), LayoutHash());
  h = Mix(h, uint64_t(alignment));
  // A scale that changed since the engine frame before is being animated.
  const float s = drawnScale();
  // The first call in a frame compares with the scale of the frame just before; after a longer gap
  // the label counts as still. Later calls in the same frame can only turn scaling on.
  if (scaleFrame_ != Time::frameCount) {
    scaling_ = scaleFrame_ == Time::frameCount - 1 && s != lastScale_;
    scaleFrame_ = Time::frameCount;
  } else if (s != lastScale_) {
    scaling_ = true;
  }
  lastScale_ = s;
  // A label scaled to nothing keeps its glyphs at its size in the world (it draws nothing).
  rasterScale_ = !(s > 1e-4f) ? pixelScale : scaling_ ? RasterStepUp(s) : s;
  // Mixes in the chosen raster scale and not the raw one, so an animated scale leaves the digest
  // alone until it crosses a step. The scaling flag is included because it also changes how quads
  // are sized.
  return Mix(Mix(h, rasterScale_), uint64_t(scaling_));
}

void Text::OnPopulateMesh(VertexHelper& vh) {
  const TextLayout& l = layout();
  FontPtr regular = font ? font : Font::Default();
  if (!regular || l.glyphs.empty()) return;
  FontPtr boldFont = Font::Get(regular->face(), true);
  Rect r = rectTransform()->rect();
  // Relies on the enum's order of three columns per row: Right is 5, giving column 2 and row 1.
  int col = static_cast<int>(alignment) % 3, row = static_cast<int>(alignment) / 3;
  float top = row == 0 ? r.yMax() : row == 1 ? r.center().y + l.height / 2 : r.yMin() + l.height;
  Color tint = color;
  // The glyphs' pixel size at the scale they are rasterised at (see ContentHash).
  const float scale = rasterScale_;
  // rasterScale_ is zero until ContentHash has run, and nothing is populated before then.
  if (!(scale > 0)) return;
  auto pixels = [scale](const TextGlyph& g) {
    return std::clamp(static_cast<int>(std::lround(g.size * scale)), 1, kMaxGlyphPixels);
  };
  auto fontOf = [&](const TextGlyph& g) -> const Font& { return g.bold && boldFont ? *boldFont : *regular; };
  // The label's new glyphs are rasterised together, on both threads.
  std::vector<GlyphKey> wanted;
  wanted.reserve(l.glyphs.size());
  for (const TextGlyph& g : l.glyphs)
    if (!IsSpace(g.character) && g.size > 0) wanted.push_back({&fontOf(g), pixels(g), g.character});
  GlyphCache::Rasterise(wanted);
  for (const TextGlyph& g : l.glyphs) {
    if (IsSpace(g.character) || g.size <= 0) continue;
    float lw = l.lineWidths[size_t(g.line)];
    // The line width includes its indent, so an indented line is centred or right-aligned with the
    // indent as part of it.
    float left = col == 0 ? r.xMin() : col == 1 ? r.xMin() + (r.width - lw) / 2 : r.xMax() - lw;
    // Size 10.3 at scale 1.5 is 15.45 pixels, rounded to 15. When still, each pixel then spans
    // 1/1.5 units and not 10.3/15, so texels match output pixels. A size above the limit is
    // stretched instead: 800 pixels are rasterised as 512.
    int px = pixels(g);
    const GlyphInfo* gi = GlyphCache::Get(fontOf(g), px, g.character);
    if (!gi || gi->w == 0 || gi->page < 0) continue;
    // Units per glyph pixel: one output pixel each at the drawn size (a pixel size rounded from
    // it), else the glyph's pixels scaled to its size in units.
    float upp =
        !scaling_ && px == static_cast<int>(std::lround(g.size * scale)) ? 1 / scale : g.size / static_cast<float>(px);
    // Local y points up, while baselines are measured down from the block's top, hence the
    // subtraction.
    float x0 = left + g.x + gi->left * upp, y1 = top - g.baseline + gi->top * upp;
    float x1 = x0 + gi->w * upp, y0 = y1 - gi->h * upp;
    constexpr float kInv = 1.0f / GlyphCache::kPageSize;
    // Atlas rows run downwards, so the quad's upper edge takes v0 and its lower edge v1.
    float u0 = gi->x * kInv, u1 = (gi->x + gi->w) * kInv, v0 = gi->y * kInv, v1 = (gi->y + gi->h) * kInv;
    Color32 c = Color32::FromColor(g.color.ToColor() * tint);
    UIVertex q[4];
    q[0].position = {x0, y0, 0}, q[0].uv0 = {u0, v1};
    q[1].position = {x0, y1, 0}, q[1].uv0 = {u0, v0};
    q[2].position = {x1, y1, 0}, q[2].uv0 = {u1, v0};
    q[3].position = {x1, y0, 0}, q[3].uv0 = {u1, v1};
    // The atlas page travels in uv1.x, from which DrawMesh groups the triangles.
    for (auto& v : q) v.color = c, v.uv1 = {static_cast<float>(gi->page), 0};
    vh.AddUIVertexQuad(q);
  }
}

void Text::DrawMesh(RenderContext& ctx, const VertexHelper& vh, Color tint) {
  const auto& src = vh.vertices();
  const auto& idx = vh.indices();
  if (src.empty() || idx.size() < 3) return;
  Affine2D m = ctx.LocalToOutput(transform());
  constexpr float kPage = GlyphCache::kPageSize;
  // Upright text lands on whole output pixels, so that glyphs are copied, not resampled.
  bool snap = std::abs(m.b) < 1e-6f && std::abs(m.c) < 1e-6f;
  std::vector<DrawVertex> verts(src.size());
  for (size_t i = 0; i < src.size(); ++i) {
    const UIVertex& v = src[i];
    Vector2 p = m.Apply({v.position.x, v.position.y});
    if (snap) p = {std::nearbyint(p.x), std::nearbyint(p.y)};
    verts[i] = {p.x, p.y, ToSdl(v.color.ToColor() * tint), v.uv0.x * kPage, v.uv0.y * kPage};
  }
  // One submission per atlas page, in the order the pages first appear.
  auto pageOf = [&](size_t t) {
    // A triangle's first vertex decides its page, which works because all four corners of a quad
    // carry the same one. An index out of range gives -1.
    int i = idx[t];
    return i >= 0 && size_t(i) < src.size() ? static_cast<int>(src[size_t(i)].uv1.x) : -1;
  };
  std::vector<int> pages;
  for (size_t t = 0; t + 2 < idx.size(); t += 3) {
    int page = pageOf(t);
    if (std::find(pages.begin(), pages.end(), page) == pages.end()) pages.push_back(page);
  }
  std::vector<int> sub;
  for (int page : pages) {
    sub.clear();
    for (size_t t = 0; t + 2 < idx.size(); t += 3)
      if (pageOf(t) == page) sub.insert(sub.end(), {idx[t], idx[t + 1], idx[t + 2]});
    // Each page receives the full vertex array, so the indices in sub stay valid without
    // renumbering.
    ctx.DrawGlyphs(page, verts, sub);
  }
}

}  // namespace engine
