// The engine's showcase screen drawn off-screen, checked region by region, and the runner's
// --screenshot option.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Text.h"
#include "scenes/Scenes.h"

using namespace engine;

namespace {

// Share of the pixels of a world-unit box whose colour satisfies a test.
template <class Pred>
double Share(const Texture2D& t, Rect world, Pred pred) {
  int hits = 0, total = 0;
  for (int y = int(world.yMin()); y < int(world.yMax()); y += 2)
    for (int x = int(world.xMin()); x < int(world.xMax()); x += 2) {
      ++total;
      hits += pred(t.GetPixel(540 + x, 960 + y));
    }
  return total ? double(hits) / total : 0;
}

bool Near(Color32 c, int r, int g, int b, int tol = 24) {
  return std::abs(c.r - r) <= tol && std::abs(c.g - g) <= tol && std::abs(c.b - b) <= tol;
}

TEST(Showcase, RendersEveryPartOfTheScreen) {
  scenes::RegisterAll();
  engine::testing::Harness h;
  RenderSystem* renderer = &h.renderer();
  h.Load("EngineShowcase");
  h.Step(20);
  auto px = renderer->ReadPixels();
  const Color32 bg{24, 28, 48, 255};
  EXPECT_EQ(px->GetPixel(5, 5), bg) << "the camera's background";
  // The sprite from vector art: its yellow centre, a pink petal.
  EXPECT_GT(Share(*px, {-340, 686, 80, 12}, [](Color32 c) { return c.r > 220 && c.g > 150 && c.r > c.b + 60; }), 0.8);
  EXPECT_GT(Share(*px, {-320, 800, 40, 40}, [](Color32 c) { return Near(c, 255, 122, 168, 30); }), 0.8);
  // Six labels: glyph ink in each, the speaker's name in orange, the narration in blue.
  for (int i = 0; i < 6; ++i) {
    float top = 470.0f - 150.0f * float(i) + 95;
    SCOPED_TRACE(i);
    double ink = Share(*px, {-510, top - 140, 700, 140}, [&](Color32 c) { return c != bg; });
    EXPECT_GT(ink, 0.05);
    EXPECT_LT(ink, 0.6);
    EXPECT_GT(Share(*px, {-450, top - 45, 100, 40}, [](Color32 c) { return c.r > 200 && c.g > 120 && c.b < 120; }),
              0.02)
        << "the orange speaker name";
    EXPECT_GT(Share(*px, {-450, top - 140, 300, 40}, [](Color32 c) { return c.b > 180 && c.r < 190; }), 0.02)
        << "the blue narration line";
  }
  // The hanging indent: the second line starts where the speech after the name starts.
  auto* ja = GameObject::Find("Label_ja")->GetComponent<Text>();
  ASSERT_EQ(ja->lineCount(), 3);
  EXPECT_GT(ja->layout().lineIndents[1], 100);
  EXPECT_EQ(ja->layout().lineIndents[2], 0);
  // The button (blue picture), the drop-down (light box with its caption), the line's
  // gradient and the particle burst.
  EXPECT_GT(Share(*px, {-420, -520, 300, 20}, [](Color32 c) { return Near(c, 46, 125, 215, 30); }), 0.5);
  EXPECT_GT(Share(*px, {80, -540, 340, 100}, [](Color32 c) { return Near(c, 240, 240, 245, 12); }), 0.5);
  EXPECT_GT(Share(*px, {80, -540, 200, 100}, [](Color32 c) { return c.r < 100 && c.g < 100; }), 0.02);
  EXPECT_TRUE(Near(px->GetPixel(540 - 480 + 10, 960 - 755), 255, 210, 64, 40)) << "the line starts yellow";
  EXPECT_GT(Share(*px, {-300, -960, 600, 300}, [&](Color32 c) { return c.r > c.b + 40 && c.r > 90; }), 0.01)
      << "warm sparks";
  // The button works: a tap counts.
  h.Tap(GameObject::Find("ShowcaseButton")->transform()->position());
  EXPECT_EQ(GameObject::Find("Status")->GetComponent<Text>()->text, "clicks: 1 — language: 0");
}

TEST(Runner, ScreenshotOptionWritesPicturesOfTheGivenFrames) {
  engine::testing::TempDir dir;
  std::string png = dir.path() + "/a.png", jpg = dir.path() + "/b.jpg";
  std::string cmd = std::string(VELMORA_BINARY) + " --headless --data-dir " + dir.path() +
                    " --scene EngineShowcase --frames 12 --screenshot 5:" + png + " --screenshot 12:" + jpg +
                    " > /dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  auto a = Texture2D::LoadFromFile(png), b = Texture2D::LoadFromFile(jpg);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->width(), 1080);
  EXPECT_EQ(a->height(), 1920);
  EXPECT_EQ(b->width(), 1080);
  // A frame that is never reached, malformed options, and a bot skill out of range.
  auto run = [&](const std::string& args) {
    int rc = std::system(
        (std::string(VELMORA_BINARY) + " --headless --data-dir " + dir.path() + " " + args + " > /dev/null 2>&1")
            .c_str());
    return WEXITSTATUS(rc);
  };
  EXPECT_EQ(run("--frames 3 --screenshot 9:" + dir.path() + "/c.png"), 3);
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/c.png"));
  EXPECT_EQ(run("--screenshot 0:x.png"), 2);
  EXPECT_EQ(run("--screenshot x.png"), 2);
  EXPECT_EQ(run("--autoplay-skill 101"), 2);
  EXPECT_EQ(run("--scene NoSuchScene"), 2);
}

TEST(Runner, WithoutADisplayTheWindowFailsWithAClearMessage) {
  engine::testing::TempDir dir;
  std::string out = dir.path() + "/out.txt";
  std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + std::string(VELMORA_BINARY) +
                    " --data-dir " + dir.path() + " --frames 1 > " + out + " 2>&1";
  int rc = std::system(cmd.c_str());
  EXPECT_NE(WEXITSTATUS(rc), 0);
  std::string text;
  if (auto t = Texture2D::LoadFromFile(out); t) text = "";
  FILE* f = std::fopen(out.c_str(), "r");
  ASSERT_NE(f, nullptr);
  char buf[512] = {};
  size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  text.assign(buf, n);
  EXPECT_NE(text.find("cannot open the game window"), std::string::npos) << text;
  EXPECT_NE(text.find("--headless"), std::string::npos) << text;
}

}  // namespace
