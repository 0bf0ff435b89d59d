#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/GlyphCache.h"

using namespace engine;

namespace {

using TextTest = UiFixture;

TEST_F(TextTest, PreferredWidthGrowsWithTheText) {
  Text* t = MakeLabel("");
  EXPECT_EQ(t->preferredWidth(), 0);
  float last = 0;
  for (const char* s : {"A", "AB", "ABC", "ABC 日本", "ABC 日本語です"}) {
    t->text = s;
    float w = t->preferredWidth();
    EXPECT_GT(w, last) << s;
    last = w;
  }
  // The widest line counts, not the sum of lines.
  t->text = "ABC 日本語です\nA";
  EXPECT_FLOAT_EQ(t->preferredWidth(), last);
  t->text = "A\nABC 日本語です";
  EXPECT_FLOAT_EQ(t->preferredWidth(), last);
  // Scales with the font size.
  float at40 = t->preferredWidth();
  t->fontSize = 80;
  EXPECT_NEAR(t->preferredWidth(), 2 * at40, 1e-3);
}

TEST_F(TextTest, PreferredWidthRespectsTheSpacings) {
  Text* t = MakeLabel("ab cd 日本", 50);
  float base = t->preferredWidth();
  // Character spacing: hundredths of the font size after each of the 8 characters.
  t->characterSpacing = 10;
  EXPECT_NEAR(t->preferredWidth(), base + 8 * 0.10f * 50, 1e-3);
  t->characterSpacing = -10;
  EXPECT_NEAR(t->preferredWidth(), base - 8 * 0.10f * 50, 1e-3);
  // Word spacing: each of the 2 spaces.
  t->characterSpacing = 0;
  t->wordSpacing = 20;
  EXPECT_NEAR(t->preferredWidth(), base + 2 * 0.20f * 50, 1e-3);
  // Line and paragraph spacing move lines apart but do not change widths.
  t->wordSpacing = 0;
  t->text = "ab\ncd";
  float height = t->preferredHeight(), width = t->preferredWidth();
  t->lineSpacing = 50;
  EXPECT_NEAR(t->preferredHeight(), height + 0.5f * 50, 1e-3);
  t->paragraphSpacing = 30;
  EXPECT_NEAR(t->preferredHeight(), height + 0.5f * 50 + 0.3f * 50, 1e-3);
  EXPECT_FLOAT_EQ(t->preferredWidth(), width);
  // Tags take no room.
  t->text = "<color=#ff0000>ab</color>";
  t->lineSpacing = t->paragraphSpacing = 0;
  float tagged = t->preferredWidth();
  t->text = "ab";
  EXPECT_FLOAT_EQ(tagged, t->preferredWidth());
  // Plain labels show tags as they are.
  t->text = "<color=#ff0000>ab</color>";
  t->richText = false;
  EXPECT_GT(t->preferredWidth(), tagged);
}

// The width is the same in every run and at every screen size: it does not depend on the
// pixels the glyphs are drawn with.
TEST(TextMeasure, SameInEveryRunAndAtEveryScale) {
  const char* samples[] = {"アカネ「", "Akane: ", "茜：「", "아카네: ", "Prépare-toi.", "The quick brown fox"};
  std::vector<float> first;
  for (int run = 0; run < 3; ++run) {
    engine::testing::Harness h;
    auto renderer = RenderSystem::CreateOffscreen(run == 1 ? 540 : 1080, run == 1 ? 960 : 1920);
    renderer->Install(h.engine());
    GameObject* c = GameObject::Create("Canvas");
    c->AddComponent<RectTransform>();
    c->AddComponent<Canvas>();
    std::vector<float> widths;
    for (int lang = 0; lang < 6; ++lang) {
      GameObject* go = GameObject::Create("L", c->transform());
      go->AddComponent<RectTransform>()->sizeDelta = {1000, 100};
      auto* t = go->AddComponent<Text>();
      t->font = Font::ForLanguage(lang);
      t->fontSize = 37;
      t->characterSpacing = 3;
      t->text = samples[lang];
      renderer->DrawFrame();
      widths.push_back(t->preferredWidth());
      EXPECT_GT(widths.back(), 0);
    }
    if (run == 0)
      first = widths;
    else
      EXPECT_EQ(widths, first) << "run " << run;
  }
}

TEST_F(TextTest, LineIndentStartsTheFollowingLinesIn) {
  Text* t = MakeLabel("", 40);
  t->text = "Name: first<line-indent=120>\nsecond\nthird</line-indent>\nfourth";
  const TextLayout& l = t->layout();
  ASSERT_EQ(l.lineWidths.size(), 4u);
  EXPECT_EQ(l.lineIndents, (std::vector<float>{0, 120, 120, 0}));
  auto firstX = [&](int line) {
    for (auto& g : l.glyphs)
      if (g.line == line) return g.x;
    return -1.0f;
  };
  EXPECT_FLOAT_EQ(firstX(0), 0) << "the line holding the opening tag is not indented";
  EXPECT_FLOAT_EQ(firstX(1), 120);
  EXPECT_FLOAT_EQ(firstX(2), 120);
  EXPECT_FLOAT_EQ(firstX(3), 0) << "the closing tag ends the indent for the lines after it";
  // The indent counts in the line's width and so in the preferred width.
  Text* plain = MakeLabel("second", 40);
  EXPECT_NEAR(l.lineWidths[1], 120 + plain->preferredWidth(), 1e-3);
  EXPECT_EQ(t->GetParsedText(), "Name: first\nsecond\nthird\nfourth");
  // Em and percent forms: 2em at size 40 is 80 units; 10% of a 1000-unit box is 100.
  t->text = "a<line-indent=2em>\nb";
  EXPECT_FLOAT_EQ(t->layout().lineIndents[1], 80);
  t->text = "a<line-indent=10%>\nb";
  EXPECT_FLOAT_EQ(t->layout().lineIndents[1], 100);
  // A malformed tag is shown as text.
  t->text = "a<line-indent=x>\nb";
  EXPECT_FLOAT_EQ(t->layout().lineIndents[1], 0);
  EXPECT_EQ(t->GetParsedText(), "a<line-indent=x>\nb");
}

// The story text measures a speaker's name and indents the following lines by that width, so
// that they start under the first character after the name.
TEST_F(TextTest, HangingIndentLinesUpUnderTheSpeech) {
  Text* t = MakeLabel("アカネ「", 36);
  t->characterSpacing = 4;
  float name = t->preferredWidth();
  t->text = "アカネ「今日は<line-indent=" + std::to_string(name) + ">\n負けない";
  const TextLayout& l = t->layout();
  float speechX = -1, secondX = -1;
  for (auto& g : l.glyphs) {
    if (g.character == U'今') speechX = g.x;
    if (g.character == U'負') secondX = g.x;
  }
  EXPECT_NEAR(secondX, speechX, 1e-3);
}

TEST_F(TextTest, UnchangedLabelsAreNotRebuiltOrRasterisedAgain) {
  RenderSystem* renderer = &h->renderer();
  renderer->drawEveryFrame = true;
  Text* t = MakeLabel("変わらないラベル Unchanged", 40);
  h->Step();
  long long glyphs = GlyphCache::rasterisations(), rebuilds = renderer->stats().meshRebuilds;
  h->Step(10);
  EXPECT_EQ(GlyphCache::rasterisations(), glyphs);
  EXPECT_EQ(renderer->stats().meshRebuilds, rebuilds);
  // A change rebuilds once; characters already seen are not rasterised again.
  t->text = "ラベル Unchanged 変わらない";
  h->Step(3);
  EXPECT_EQ(renderer->stats().meshRebuilds, rebuilds + 1);
  EXPECT_EQ(GlyphCache::rasterisations(), glyphs);
  t->color = Color{1, 0, 0, 1};
  h->Step();
  EXPECT_EQ(renderer->stats().meshRebuilds, rebuilds + 2);
}

TEST_F(TextTest, AnAnimatedScaleRasterisesAFewSizesAndTheSizeItHoldsOnce) {
  RenderSystem* renderer = &h->renderer();
  renderer->drawEveryFrame = true;
  Text* t = MakeLabel("Duel!", 80);
  h->Step();
  auto zoom = [&] {
    const long long before = GlyphCache::rasterisations();
    for (int i = 0; i <= 60; ++i) {
      const float s = 0.2f + 0.02f * static_cast<float>(i);
      t->transform()->localScale = {s, s, 1};
      h->Step();
    }
    return GlyphCache::rasterisations() - before;
  };
  // From 0.2 to 1.4 times in 60 frames, 1.6 pixels of font size a frame: the glyphs of the
  // quarter-octave steps in between, not one size a frame.
  const long long moving = zoom();
  EXPECT_GT(moving, 0);
  EXPECT_LE(moving, 12 * 5);
  // The scale holds: the glyphs at the size they are drawn, once.
  long long held = GlyphCache::rasterisations();
  h->Step(10);
  EXPECT_FLOAT_EQ(t->drawnScale(), 1.4f);
  EXPECT_EQ(GlyphCache::rasterisations(), held + 5);
  // The same animation again finds every size it needs.
  held = GlyphCache::rasterisations();
  EXPECT_EQ(zoom(), 0);
  h->Step(2);
  EXPECT_EQ(GlyphCache::rasterisations(), held);
}

TEST_F(TextTest, LabelsDrawTheirGlyphsInTheirColour) {
  RenderSystem* renderer = &h->renderer();
  Text* t = MakeLabel("■■■■", 80);
  t->color = Color{0, 1, 0, 1};
  t->rectTransform()->anchoredPosition = {0, 0};
  t->rectTransform()->sizeDelta = {800, 200};
  t->alignment = TextAlignment::Center;
  auto px = renderer->ReadPixels();
  // The centre of the middle squares is green; the corners of the box are background.
  Color32 c = px->GetPixel(540 - 40, 960);
  EXPECT_LT(c.r, 40);
  EXPECT_GT(c.g, 200);
  EXPECT_EQ(px->GetPixel(540 - 390, 960 + 90), (Color32{0, 0, 0, 255}));
}

}  // namespace
