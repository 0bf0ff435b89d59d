#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/GlyphCache.h"
#include "engine/ui/GlyphWorker.h"

using namespace engine;

namespace {

// The coverage of a glyph as a face opened afresh at that size renders it, cropped to its covered
// pixels, with the crop's offset from the pen.
struct Coverage {
  int w = 0, h = 0;
  float left = 0, top = 0;
  std::vector<uint8_t> alpha;
};

// The font's face opened afresh through SDL_ttf at a size (the game opens SDL_ttf only when a
// glyph needs its shaping).
TTF_Font* OpenThroughSdlTtf(const Font& font, int px) {
  if (!TTF_WasInit() && TTF_Init() != 0) return nullptr;
  return TTF_OpenFontIndex(font.filePath().c_str(), px, font.faceIndex());
}

Coverage FreshCoverage(const Font& font, int px, char32_t c) {
  Coverage out;
  TTF_Font* f = OpenThroughSdlTtf(font, px);
  if (!f) return out;
  TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  TTF_SetFontKerning(f, 0);
  int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
  TTF_GlyphMetrics32(f, static_cast<Uint32>(c), &minx, &maxx, &miny, &maxy, &adv);
  SDL_Surface* raw = TTF_RenderGlyph32_Blended(f, static_cast<Uint32>(c), SDL_Color{255, 255, 255, 255});
  SDL_Surface* s = raw ? SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
  if (raw) SDL_FreeSurface(raw);
  if (s) {
    const auto* p = static_cast<const uint8_t*>(s->pixels);
    auto a = [&](int x, int y) { return p[size_t(y) * size_t(s->pitch) + size_t(x) * 4 + 3]; };
    int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
    for (int y = 0; y < s->h; ++y)
      for (int x = 0; x < s->w; ++x)
        if (a(x, y)) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    if (x1 >= 0) {
      out.w = x1 - x0 + 1, out.h = y1 - y0 + 1;
      out.left = static_cast<float>(std::min(0, minx) + x0);
      out.top = static_cast<float>(TTF_FontAscent(f) - y0);
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) out.alpha.push_back(a(x, y));
    }
    SDL_FreeSurface(s);
  }
  TTF_CloseFont(f);
  return out;
}

// Waits until the glyph worker has done everything posted before (it opens its faces then).
void DrainWorker() {
  std::promise<void> done;
  GlyphWorker::Post([&] { done.set_value(); });
  done.get_future().wait();
}

uint32_t Texel(SDL_Surface* s, int x, int y) {
  return *reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch) +
                                            size_t(x) * 4);
}

using GlyphCacheTest = UiFixture;

// The atlas holds exactly what a face opened at the glyph's size renders, whatever sizes and
// measurements came before on the shared face; every texel of the box and its ring is white.
TEST_F(GlyphCacheTest, GlyphsMatchAFaceOpenedAtTheirSize) {
  struct Case {
    FontFace face;
    bool bold;
    int px;
    char32_t c;
  };
  const Case cases[] = {
      {FontFace::JP, false, 46, U'語'},
      {FontFace::JP, false, 17, U'g'},
      {FontFace::JP, false, 46, U'A'},
      {FontFace::KR, false, 30, U'한'},
      {FontFace::SC, true, 64, U'说'},
      {FontFace::TC, false, 23, U'體'},
      {FontFace::JP, true, 9, U'ぱ'},
      {FontFace::JP, false, 120, U'W'},
      // Glyphs SDL_ttf's shaping draws: a character the face lacks (composed of two glyphs),
      // one that reaches above the ascent, and an invisible one.
      {FontFace::JP, false, 46, U'Ć'},
      {FontFace::SC, false, 46, U'〱'},
      {FontFace::TC, true, 30, U'\u00AD'},
  };
  int n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(n++);
    FontPtr font = Font::Get(k.face, k.bold);
    ASSERT_TRUE(font);
    // A measurement of a new character between rasterisations at other sizes.
    float adv = font->Advance(static_cast<char32_t>(U'一' + n), 100);
    EXPECT_GT(adv, 0);
    const GlyphInfo* gi = GlyphCache::Get(*font, k.px, k.c);
    ASSERT_TRUE(gi);
    Coverage want = FreshCoverage(*font, k.px, k.c);
    EXPECT_EQ(gi->w, want.w);
    EXPECT_EQ(gi->h, want.h);
    EXPECT_EQ(gi->left, want.left);
    EXPECT_EQ(gi->top, want.top);
    if (want.w == 0) continue;
    SDL_Surface* page = GlyphCache::PageSurface(gi->page);
    ASSERT_TRUE(page);
    int differing = 0, coloured = 0;
    for (int y = gi->y - 1; y <= gi->y + gi->h; ++y)
      for (int x = gi->x - 1; x <= gi->x + gi->w; ++x) {
        uint32_t t = Texel(page, x, y);
        bool inside = x >= gi->x && x < gi->x + gi->w && y >= gi->y && y < gi->y + gi->h;
        uint8_t a = inside ? want.alpha[size_t(y - gi->y) * size_t(want.w) + size_t(x - gi->x)] : 0;
        uint8_t r, g, b, pa;
        SDL_GetRGBA(t, page->format, &r, &g, &b, &pa);
        differing += pa != a;
        coloured += r != 255 || g != 255 || b != 255;
      }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(coloured, 0);
    // The measurement is the same after the face was used at that size.
    EXPECT_FLOAT_EQ(font->Advance(static_cast<char32_t>(U'一' + n - 1), 100), adv);
  }
}

// Each upload needs only the rows added since the last one; a page seen whole needs none.
TEST_F(GlyphCacheTest, ChangedRowsCoverOnlyWhatWasAdded) {
  FontPtr font = Font::Default();
  ASSERT_TRUE(font);
  const GlyphInfo* first = GlyphCache::Get(*font, 211, U'鬱');
  ASSERT_TRUE(first && first->page >= 0);
  int page = first->page, y0 = 0, y1 = 0;
  ASSERT_TRUE(GlyphCache::ChangedRows(page, 0, y0, y1));
  EXPECT_EQ(y0, 0);
  EXPECT_GE(y1, first->y + first->h + 1);
  uint64_t seen = GlyphCache::PageGeneration(page);
  EXPECT_FALSE(GlyphCache::ChangedRows(page, seen, y0, y1));
  // Enough large glyphs to start new shelves: the change reaches from the first new glyph's ring
  // down to the last one's, and not above.
  std::vector<const GlyphInfo*> added;
  for (char32_t c = U'亜'; added.size() < 12 && c < U'亜' + 200; ++c) {
    const GlyphInfo* g = GlyphCache::Get(*font, 211, c);
    if (g && g->page == page && g->w > 0) added.push_back(g);
  }
  ASSERT_TRUE(GlyphCache::ChangedRows(page, seen, y0, y1));
  int top = added.front()->y, bottom = 0;
  for (const GlyphInfo* g : added) top = std::min(top, g->y), bottom = std::max(bottom, g->y + g->h);
  EXPECT_EQ(y0, top - 1);
  EXPECT_EQ(y1, bottom + 1);
  EXPECT_GT(added.back()->y, first->y);  // a later shelf
  EXPECT_FALSE(GlyphCache::ChangedRows(page, GlyphCache::PageGeneration(page), y0, y1));
  EXPECT_FALSE(GlyphCache::ChangedRows(page + 100, 0, y0, y1));
}

// Labels drawn after others reach the screen although only the new rows were uploaded, and the
// older glyphs stay when the page's texture grows past its first rows.
TEST_F(GlyphCacheTest, LaterGlyphsReachTheScreen) {
  RenderSystem* renderer = &h->renderer();
  Text* a = MakeLabel("■", 90);
  a->color = Color{1, 0, 0, 1};
  a->alignment = TextAlignment::Center;
  a->rectTransform()->anchoredPosition = {0, 600};
  ASSERT_TRUE(renderer->ReadPixels());
  // Enough glyphs after it to fill its shelf, the rest of them opening the next one.
  Text* filler = MakeLabel("一二三四五六七八九十百千万", 90);
  ASSERT_TRUE(renderer->ReadPixels());
  filler->text = "";
  struct Step {
    float size;
    Color color;
  };
  // (Pixels are read with y up.) Each at a new size: a later shelf of the page, the last ones beyond the first
  // texture's rows.
  const Step steps[] = {{60, {0, 1, 0, 1}}, {150, {0, 0, 1, 1}}, {280, {0, 1, 1, 1}}};
  Text* b = MakeLabel("■", 10);
  b->alignment = TextAlignment::Center;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.size);
    b->fontSize = s.size;
    b->color = s.color;
    auto px = renderer->ReadPixels();
    Color32 c = px->GetPixel(540, 960);
    EXPECT_EQ(c.r > 128, s.color.r > 0.5f);
    EXPECT_EQ(c.g > 128, s.color.g > 0.5f);
    EXPECT_EQ(c.b > 128, s.color.b > 0.5f);
    // The first label drawn again, from the page as it is now.
    Color32 top = renderer->ReadPixels()->GetPixel(540, 960 + 600);
    EXPECT_GT(top.r, 200);
    EXPECT_LT(top.g, 40);
  }
}

// Both lanes render a glyph the same, byte for byte; the worker declines exactly the glyphs only
// SDL_ttf's shaping draws right, which the main thread renders.
TEST_F(GlyphCacheTest, TheWorkersGlyphsAreTheMainThreads) {
  struct Case {
    FontFace face;
    bool bold;
    int px;
    std::u32string chars;
    std::u32string shaped;  // the ones the worker declines
  };
  const Case cases[] = {
      {FontFace::JP, false, 46, U"語gAぱ、。「W", U"ĆĈ\u00AD\u200B"},
      {FontFace::SC, true, 17, U"说这个问题，", U"〱〲"},
      {FontFace::KR, false, 64, U"한국어를", U"\uFE0F"},
      {FontFace::TC, false, 9, U"體育館…", U""},
  };
  for (const Case& k : cases) {
    FontPtr font = Font::Get(k.face, k.bold);
    ASSERT_TRUE(font);
    font->StartWorkerLane();
    DrainWorker();
    for (const std::u32string* set : {&k.chars, &k.shaped})
      for (char32_t c : *set) {
        SCOPED_TRACE(static_cast<unsigned>(c));
        GlyphBitmap mainLane, workerLane;
        ASSERT_TRUE(font->Render(0, k.px, c, mainLane));
        EXPECT_EQ(font->Render(1, k.px, c, workerLane), set == &k.chars);
        if (set != &k.chars) continue;
        EXPECT_EQ(workerLane.w, mainLane.w);
        EXPECT_EQ(workerLane.h, mainLane.h);
        EXPECT_EQ(workerLane.left, mainLane.left);
        EXPECT_EQ(workerLane.top, mainLane.top);
        EXPECT_EQ(workerLane.alpha, mainLane.alpha);
        EXPECT_GT(mainLane.w, 0);
      }
  }
}

// A batch rasterised on both threads fills the atlas in the order the glyphs are first listed,
// each glyph once, each as a face opened at its size renders it.
TEST_F(GlyphCacheTest, ABatchFillsTheAtlasInItsOrder) {
  FontPtr jp = Font::Get(FontFace::JP), kr = Font::Get(FontFace::KR, true);
  ASSERT_TRUE(jp && kr);
  DrainWorker();
  const std::u32string text = U"お待たせしました。Ćest la même chose, 한국어 然后我们走了吧！お待たせ";
  std::vector<GlyphKey> batch;
  for (char32_t c : text)
    if (c != U' ') batch.push_back({c >= 0xAC00 && c < 0xD7A4 ? kr.get() : jp.get(), 39, c});
  const long long before = GlyphCache::rasterisations();
  GlyphCache::Rasterise(batch);
  std::vector<GlyphKey> distinct;
  for (const GlyphKey& g : batch) {
    bool seen = false;
    for (const GlyphKey& d : distinct) seen |= d.font == g.font && d.character == g.character;
    if (!seen) distinct.push_back(g);
  }
  EXPECT_EQ(GlyphCache::rasterisations() - before, static_cast<long long>(distinct.size()));
  // Already there: nothing more.
  GlyphCache::Rasterise(batch);
  EXPECT_EQ(GlyphCache::rasterisations() - before, static_cast<long long>(distinct.size()));
  const GlyphInfo* last = nullptr;
  for (const GlyphKey& g : distinct) {
    SCOPED_TRACE(static_cast<unsigned>(g.character));
    const GlyphInfo* gi = GlyphCache::Get(*g.font, g.pixelSize, g.character);
    ASSERT_TRUE(gi);
    Coverage want = FreshCoverage(*g.font, g.pixelSize, g.character);
    ASSERT_EQ(gi->w, want.w);
    ASSERT_EQ(gi->h, want.h);
    EXPECT_EQ(gi->left, want.left);
    EXPECT_EQ(gi->top, want.top);
    if (gi->w == 0) continue;
    SDL_Surface* page = GlyphCache::PageSurface(gi->page);
    int differing = 0;
    for (int y = 0; y < gi->h; ++y)
      for (int x = 0; x < gi->w; ++x) {
        uint8_t r, gg, b, a;
        SDL_GetRGBA(Texel(page, gi->x + x, gi->y + y), page->format, &r, &gg, &b, &a);
        differing += a != want.alpha[size_t(y) * size_t(want.w) + size_t(x)];
      }
    EXPECT_EQ(differing, 0);
    // Shelf by shelf, left to right: each after the one listed before it.
    if (last) {
      bool after = gi->page > last->page ||
                   (gi->page == last->page && (gi->y > last->y || (gi->y == last->y && gi->x > last->x)));
      EXPECT_TRUE(after);
    }
    last = gi;
  }
}

// The vertical metrics labels lay lines out with are SDL_ttf's at the reference size, though
// the font measures with a face of its own.
TEST_F(GlyphCacheTest, VerticalMetricsAreSdlTtfs) {
  for (FontFace face : {FontFace::JP, FontFace::KR, FontFace::SC, FontFace::TC})
    for (bool bold : {false, true}) {
      FontPtr font = Font::Get(face, bold);
      ASSERT_TRUE(font);
      SCOPED_TRACE(font->name());
      TTF_Font* ref = OpenThroughSdlTtf(*font, 256);
      ASSERT_TRUE(ref);
      EXPECT_FLOAT_EQ(font->Ascent(256), static_cast<float>(TTF_FontAscent(ref)));
      EXPECT_FLOAT_EQ(font->Descent(256), static_cast<float>(-TTF_FontDescent(ref)));
      EXPECT_FLOAT_EQ(font->LineHeight(256), static_cast<float>(TTF_FontLineSkip(ref)));
      EXPECT_FLOAT_EQ(font->LineHeight(40), static_cast<float>(TTF_FontLineSkip(ref)) / 256 * 40);
      for (char32_t c : {U'A', U'語', U'한', U'〱', U'Ć', U'\U0001F600'})
        EXPECT_EQ(font->HasGlyph(c), TTF_GlyphIsProvided32(ref, static_cast<Uint32>(c)) != 0) << unsigned(c);
      TTF_CloseFont(ref);
    }
}

// Advances read from the face's metrics table are those SDL_ttf measures at the reference size
// without hinting, after the font rendered at other sizes too.
TEST_F(GlyphCacheTest, AdvancesAreSdlTtfsUnhintedOnes) {
  const std::u32string sample = U"AWgij .,!?éÆœ€…—「」、。ぁあアー一語説說한글ĆĈ\u00AD\u3000\uFFFD\U0001F600";
  for (FontFace face : {FontFace::JP, FontFace::KR, FontFace::SC, FontFace::TC})
    for (bool bold : {false, true}) {
      FontPtr font = Font::Get(face, bold);
      ASSERT_TRUE(font);
      (void)GlyphCache::Get(*font, 33, U'字');
      TTF_Font* ref = OpenThroughSdlTtf(*font, 256);
      ASSERT_TRUE(ref);
      TTF_SetFontHinting(ref, TTF_HINTING_NONE);
      TTF_SetFontKerning(ref, 0);
      for (char32_t c : sample) {
        SCOPED_TRACE(static_cast<unsigned>(c));
        int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
        ASSERT_EQ(TTF_GlyphMetrics32(ref, static_cast<Uint32>(c), &minx, &maxx, &miny, &maxy, &adv), 0);
        EXPECT_FLOAT_EQ(font->Advance(c, 256), static_cast<float>(adv));
        EXPECT_FLOAT_EQ(font->Advance(c, 40), static_cast<float>(adv) / 256 * 40);
      }
      TTF_CloseFont(ref);
    }
}

}  // namespace
