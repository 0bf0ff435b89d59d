// A full 1080 x 1920 off-screen frame: 30 sprites from vector art and 6 labels (one per
// language) on a canvas, drawn again and again with nothing changing.
#include <benchmark/benchmark.h>

#include "engine/core/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GlyphCache.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {
using namespace engine;

// The row number is also the language number given to Font::ForLanguage, so the rows must keep
// that order; the two columns are the text before and after the label's line break.
const char* kTexts[6][2] = {
    {"アカネ「今日こそ負けないわよ！", "覚悟しなさい。」"},
    {"Akane: I won't lose today!", "Get ready."},
    {"茜：「今天我絕對不會輸！", "做好覺悟吧。」"},
    {"茜：「今天我绝对不会输！", "做好觉悟吧。」"},
    {"아카네: 오늘은 절대 안 져!", "각오해."},
    {"Akane : Je ne perdrai pas aujourd'hui !", "Prépare-toi."},
};

// Builds everything in its constructor, so a benchmark that makes one before its loop times none
// of the set-up. The harness is declared first because the renderer is installed into its engine;
// it is also destroyed last.
struct Scene {
  engine::testing::Harness harness;
  std::unique_ptr<RenderSystem> renderer = RenderSystem::CreateOffscreen(1080, 1920);
  Scene() {
    renderer->Install(harness.engine());
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform()->localPosition = {0, 0, -10};
    cam->AddComponent<Camera>()->backgroundColor = Color::FromBytes(24, 28, 48);
    auto flower = Sprite::Load("engine/flower.svg");
    for (int i = 0; i < 30; ++i) {
      GameObject* go = GameObject::Create("Sprite" + std::to_string(i));
      // Six columns by five rows: sprite 7 is in column 1, row 1, at x = -450 + 180 = -270 and y =
      // -800 + 320 = -480.
      go->transform()->localPosition = {-450.0f + 180.0f * float(i % 6), -800.0f + 320.0f * float(i / 6), 0};
      go->transform()->localScale = {0.6f, 0.6f, 1};
      go->AddComponent<SpriteRenderer>()->sprite = flower;
    }
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    for (int i = 0; i < 6; ++i) {
      GameObject* go = GameObject::Create("Label" + std::to_string(i), canvas->transform());
      auto* rt = go->AddComponent<RectTransform>();
      rt->sizeDelta = {1000, 140};
      // The labels run down from y = 700 to 700 - 280 * 5 = -700, which leaves 140 units between
      // neighbours of height 140.
      rt->anchoredPosition = {0, 700.0f - 280.0f * float(i)};
      auto* t = go->AddComponent<Text>();
      t->font = Font::ForLanguage(i);
      t->fontSize = 40;
      t->text = std::string(kTexts[i][0]) + "<line-indent=120>\n" + kTexts[i][1] + "</line-indent>";
    }
    harness.Step();
    renderer->DrawFrame();  // the first frame rasterises sprites and glyphs
  }
};

void BM_DrawFrame(benchmark::State& state) {
  Scene scene;
  // Both totals are taken after the constructor's first draw, so the differences below count only
  // what the timed frames rasterise.
  long long glyphs = GlyphCache::rasterisations();
  long long sprites = scene.renderer->stats().spriteRasterisations;
  for (auto _ : state) scene.renderer->DrawFrame();
  state.counters["glyph_rasterisations"] = static_cast<double>(GlyphCache::rasterisations() - glyphs);
  state.counters["sprite_rasterisations"] = static_cast<double>(scene.renderer->stats().spriteRasterisations - sprites);
  state.counters["draw_calls"] = scene.renderer->stats().drawCalls;
}
BENCHMARK(BM_DrawFrame)->Unit(benchmark::kMillisecond);

void BM_StepAndDrawFrame(benchmark::State& state) {
  Scene scene;
  // Set only now, after the constructor's own step; from here each Step also draws, so the loop
  // times both together.
  scene.renderer->drawEveryFrame = true;
  for (auto _ : state) scene.harness.Step();
}
BENCHMARK(BM_StepAndDrawFrame)->Unit(benchmark::kMillisecond);

void BM_ReadPixels(benchmark::State& state) {
  Scene scene;
  // Nothing is drawn in the loop: each pass reads back the constructor's frame, and DoNotOptimize
  // keeps the unused result from being optimised away.
  for (auto _ : state) benchmark::DoNotOptimize(scene.renderer->ReadPixels());
}
BENCHMARK(BM_ReadPixels)->Unit(benchmark::kMillisecond);

}  // namespace
