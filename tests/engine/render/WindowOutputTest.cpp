// A window larger than the game's screen draws at its own pixels: the world fills it exactly,
// vector art and glyphs are rasterised at their size on it and laid one texel per pixel, and the
// pointer lands on the screen pixel under the world point drawn beneath it. SDL's dummy video
// driver stands in for the display (its renderer is SDL's software one).
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "engine/core/Camera.h"
#include "engine/core/Input.h"
#include "engine/core/Screen.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/render/Window.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace {

class WindowOutput : public ::testing::Test {
 protected:
  engine::testing::Harness h;
  engine::testing::TempDir dir;
  std::unique_ptr<Window> window;

  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string error;
    Window::Options options;
    options.width = 1080, options.height = 1920;
    window = Window::Open(options, error);
    ASSERT_TRUE(window) << error;
    window->renderer().Install(h.engine());
    // The screen at the resolution the game asks for (607 x 1080, as the window's Present sets it
    // after Screen::SetResolution), the window left larger: a player's maximised window.
    Screen::width = 607, Screen::height = 1080;
  }
  void TearDown() override { window.reset(); }

  // A vector sprite from SVG text, placed in the world.
  SpriteRenderer* Art(const std::string& name, const std::string& svg, Vector3 at) {
    const std::string path = dir.path() + "/" + name + ".svg";
    std::ofstream(path) << svg;
    auto sprite = Sprite::Load(path);
    EXPECT_TRUE(sprite);
    GameObject* go = GameObject::Create(name);
    go->transform()->localPosition = at;
    auto* r = go->AddComponent<SpriteRenderer>();
    r->sprite = sprite;
    return r;
  }
  // Pixels of a row (y from the top) whose red lies strictly between its two ends' values.
  static int Blurred(const Texture2D& t, int y, int x0, int x1) {
    const int row = t.height() - 1 - y;
    const int lo = std::min(t.GetPixel(x0, row).r, t.GetPixel(x1, row).r);
    const int hi = std::max(t.GetPixel(x0, row).r, t.GetPixel(x1, row).r);
    int n = 0;
    for (int x = x0; x <= x1; ++x) n += t.GetPixel(x, row).r > lo + 8 && t.GetPixel(x, row).r < hi - 8 ? 1 : 0;
    return n;
  }
};

TEST_F(WindowOutput, TheWorldFillsTheWindowAndIsDrawnAtItsPixels) {
  ASSERT_EQ(window->renderer().outputWidth(), 1080);
  ASSERT_EQ(window->renderer().outputHeight(), 1920);
  EXPECT_FLOAT_EQ(window->renderer().pixelScale(), 1) << "a world unit is a window pixel";
  // A picture as large as the world covers every pixel of the window, edges and corners included.
  Art("Wall",
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="1080" height="1920">)"
      R"(<rect width="1080" height="1920" fill="#ff0000"/></svg>)",
      {0, 0, 10});
  // A sharp vertical edge, placed a third of a pixel off the grid.
  Art("Edge",
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200">)"
      R"(<rect width="100" height="200" fill="#ffffff"/><rect x="100" width="100" height="200" fill="#0000ff"/></svg>)",
      {200.33f, 500, 0});
  auto px = window->renderer().ReadPixels();
  ASSERT_TRUE(px);
  ASSERT_EQ(px->width(), 1080) << "a capture is at the drawn size";
  ASSERT_EQ(px->height(), 1920);
  const Color32 red{255, 0, 0, 255};
  for (auto [x, y] : {std::pair{0, 0}, {1079, 0}, {0, 1919}, {1079, 1919}, {540, 0}, {0, 960}, {1079, 960}})
    EXPECT_EQ(px->GetPixel(x, y), red) << x << ", " << y;
  // Rasterised at its drawn size and laid on whole pixels, the edge is one pixel, not a blend.
  const int y = 960 - 500;
  EXPECT_LE(Blurred(*px, y, 540 + 200 - 60, 540 + 200 + 60), 1);
  EXPECT_EQ(px->GetPixel(540 + 200 - 20, 1919 - y), (Color32{255, 255, 255, 255}));
  EXPECT_EQ(px->GetPixel(540 + 200 + 20, 1919 - y), (Color32{0, 0, 255, 255}));
}

// Over the camera's background (no picture covers the view), a picture and a label are drawn over
// it, not under: what SDL draws and what the engine's blitters draw land in the frame's order.
TEST_F(WindowOutput, WhatIsDrawnOverTheBackgroundStaysOverIt) {
  Art("Blob",
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200">)"
      R"(<rect width="200" height="200" fill="#00ff00"/></svg>)",
      {-200, 0, 0});
  auto* t = engine::testing::OnCanvas("Label", {300, 200})->AddComponent<Text>();
  t->text = "8";
  t->fontSize = 120;
  t->alignment = TextAlignment::Center;
  auto px = window->renderer().ReadPixels();
  ASSERT_TRUE(px);
  EXPECT_EQ(px->GetPixel(540 - 200, 960), (Color32{0, 255, 0, 255})) << "the picture";
  int inked = 0;
  for (int y = 860; y < 1060; ++y)
    for (int x = 440; x < 640; ++x) inked += px->GetPixel(x, y).r > 200 ? 1 : 0;
  EXPECT_GT(inked, 200) << "the label's glyph";
}

TEST_F(WindowOutput, ALabelShownLargerIsRasterisedAtItsDrawnSize) {
  GameObject* canvas = GameObject::Create("Canvas");
  canvas->AddComponent<RectTransform>();
  canvas->AddComponent<Canvas>();
  auto label = [&](float y, float size, float scale) {
    GameObject* go = GameObject::Create("Label", canvas->transform());
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchoredPosition = {0, y};
    rt->sizeDelta = {300 / scale, 200 / scale};
    go->transform()->localScale = {scale, scale, 1};
    auto* t = go->AddComponent<Text>();
    t->text = "8";
    t->fontSize = size;
    t->alignment = TextAlignment::Center;
    return t;
  };
  // The score's way, a small font shown four times larger, beside the same glyph at its size.
  Text* shown = label(300, 16, 4);
  label(-300, 64, 1);
  auto px = window->renderer().ReadPixels();
  ASSERT_TRUE(px);
  EXPECT_FLOAT_EQ(shown->drawnScale(), 4);
  // The inked box of each (rows from the bottom of the capture).
  auto box = [&](int cy) {
    SDL_Rect b{0, 0, 0, 0};
    int x0 = 1080, x1 = -1, y0 = 1920, y1 = -1;
    for (int y = cy - 100; y < cy + 100; ++y)
      for (int x = 540 - 150; x < 540 + 150; ++x)
        if (px->GetPixel(x, y).r > 0)
          x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    if (x1 >= x0) b = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    return b;
  };
  const SDL_Rect a = box(960 + 300), b = box(960 - 300);
  ASSERT_GT(b.w, 20);
  ASSERT_EQ(a.w, b.w) << "the glyph rasterised at 64 pixels, not 16 stretched";
  ASSERT_EQ(a.h, b.h);
  int differ = 0;
  for (int y = 0; y < a.h; ++y)
    for (int x = 0; x < a.w; ++x)
      differ += std::abs(px->GetPixel(a.x + x, a.y + y).r - px->GetPixel(b.x + x, b.y + y).r) > 2 ? 1 : 0;
  EXPECT_EQ(differ, 0) << "laid one texel per pixel, as the label at its own size";
}

TEST_F(WindowOutput, ThePointerLandsOnTheScreenPixelUnderTheWorldPointDrawnThere) {
  struct Case {
    int x, y;  // window pixels
    Vector2 world;
  } cases[] = {{540, 960, {0, 0}}, {0, 0, {-540, 960}}, {1080, 1920, {540, -960}}, {270, 1440, {-270, -480}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = c.x, e.motion.y = c.y;
    SDL_PushEvent(&e);
    window->PollEvents(h.engine());
    h.Step();
    Vector3 screen = Input::mousePosition();
    Vector3 world = Camera::DefaultScreenToWorld({screen.x, screen.y, 10});
    EXPECT_NEAR(world.x, c.world.x, 0.01f);
    EXPECT_NEAR(world.y, c.world.y, 0.01f);
    EXPECT_GE(screen.x, -0.01f);
    EXPECT_LE(screen.x, 607.01f) << "in the screen's pixels";
  }
}

}  // namespace
