// What draws a window's frames: where SDL's renderer draws on the processor (its own software
// renderer, or a GL that rasterises in software such as Mesa's llvmpipe) the engine draws the
// frames itself onto the window's surface, the same pixels as off-screen; a GPU keeps SDL's
// renderer; an option or VELMORA_RENDERER forces either. SDL's dummy video driver stands in for
// the display (its only renderer is SDL's software one).
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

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

TEST(WindowRenderer, ASoftwareRasteriserTakesTheEnginesDrawingAndAGpuKeepsSdls) {
  struct Case {
    const char* forced;
    bool sdlSoftware;
    const char* gl;
    WindowRenderer want;
  };
  const Case cases[] = {
      {"", false, "llvmpipe (LLVM 15.0.6, 256 bits)", WindowRenderer::Software},
      {"", false, "softpipe", WindowRenderer::Software},
      {"", false, "Software Rasterizer", WindowRenderer::Software},
      {"", false, "Google SwiftShader", WindowRenderer::Software},
      {"auto", false, "llvmpipe (LLVM 15.0.6, 256 bits)", WindowRenderer::Software},
      {"", true, "", WindowRenderer::Software},  // SDL fell back to its own software renderer
      // GPUs, one whose driver names the LLVM it compiles shaders with.
      {"", false, "AMD Radeon RX 6600 (navi23, LLVM 15.0.7, DRM 3.49, 6.1.0-13-amd64)", WindowRenderer::Sdl},
      {"", false, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", WindowRenderer::Sdl},
      {"", false, "NVIDIA GeForce GTX 1650/PCIe/SSE2", WindowRenderer::Sdl},
      {"", false, "", WindowRenderer::Sdl},  // an accelerated renderer that is not GL
      {"sdl", false, "llvmpipe (LLVM 15.0.6, 256 bits)", WindowRenderer::Sdl},
      {"sdl", true, "", WindowRenderer::Sdl},
      {"software", false, "NVIDIA GeForce GTX 1650/PCIe/SSE2", WindowRenderer::Software},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseWindowRenderer(c.forced, c.sdlSoftware, c.gl), c.want)
        << "forced '" << c.forced << "', SDL's software renderer " << c.sdlSoftware << ", GL '" << c.gl << "'";
}

class WindowRendererWindow : public ::testing::Test {
 protected:
  engine::testing::Harness h;
  engine::testing::TempDir dir;

  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    unsetenv("VELMORA_RENDERER");
    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
  }
  void TearDown() override {
    unsetenv("VELMORA_RENDERER");
    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
  }
  static std::unique_ptr<Window> Open(const std::string& renderer) {
    std::string error;
    Window::Options options;
    options.width = 1080, options.height = 1920;
    options.renderer = renderer;
    auto window = Window::Open(options, error);
    EXPECT_TRUE(window) << error;
    return window;
  }
  // A vector sprite from SVG text, placed in the world.
  SpriteRenderer* Art(const std::string& name, const std::string& svg, Vector3 at, float degrees, float scale) {
    const std::string path = dir.path() + "/" + name + ".svg";
    std::ofstream(path) << svg;
    auto sprite = Sprite::Load(path);
    EXPECT_TRUE(sprite);
    GameObject* go = GameObject::Create(name);
    go->transform()->localPosition = at;
    go->transform()->localEulerAngles = {0, 0, degrees};
    go->transform()->localScale = {scale, scale, 1};
    auto* r = go->AddComponent<SpriteRenderer>();
    r->sprite = sprite;
    return r;
  }
  // A scene with the drawing paths of a duel: an opaque wall, a turned and a stretched picture
  // with soft edges, a faded one, a label.
  void BuildScene() {
    Art("Wall",
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="1080" height="1920">)"
        R"(<rect width="1080" height="1920" fill="#304050"/><circle cx="540" cy="900" r="300" fill="#607080"/></svg>)",
        {0, 0, 10}, 0, 1);
    const std::string blob = R"(<svg xmlns="http://www.w3.org/2000/svg" width="300" height="360">)"
                             R"(<ellipse cx="150" cy="180" rx="140" ry="170" fill="#e0a080" fill-opacity="0.9"/>)"
                             R"(<rect x="60" y="80" width="180" height="60" fill="#ffffff"/></svg>)";
    Art("Turned", blob, {-150, 200, 0}, 17, 1.3f);
    Art("Stretched", blob, {250, -300, 0}, 0, 0.7f)->color = {1, 0.8f, 0.6f, 1};
    Art("Faded", blob, {0, -700, 0}, -40, 1)->color = {1, 1, 1, 0.5f};
    auto* t = engine::testing::OnCanvas("Label", {600, 200})->AddComponent<Text>();
    t->text = "Velmora 12345";
    t->fontSize = 72;
    t->alignment = TextAlignment::Center;
  }
  // Steps until what is drawn holds its size and nothing is being rasterised aside.
  void SettleAt(const RenderSystem& r) {
    h.Step(3);
    for (int i = 0; i < 2000 && r.stats().spriteRasterisationsPending > 0; ++i) {
      SDL_Delay(1);
      h.Step();
    }
    ASSERT_EQ(r.stats().spriteRasterisationsPending, 0);
    h.Step();
  }
  // The number of bytes in which two pictures differ (-1 when their sizes do).
  static long Differ(const Texture2D& a, const Texture2D& b) {
    if (a.width() != b.width() || a.height() != b.height()) return -1;
    long n = 0;
    for (size_t i = 0; i < a.rawData().size(); ++i) n += a.rawData()[i] != b.rawData()[i];
    return n;
  }
};

TEST_F(WindowRendererWindow, TheOptionTheEnvironmentAndSdlsDriverHintChooseWhatDraws) {
  // On the dummy driver SDL's only renderer draws on the processor: chosen, the engine draws.
  for (const char* chosen : {"", "auto", "software"}) {
    auto window = Open(chosen);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->renderer().drawsInSoftware()) << "'" << chosen << "'";
    EXPECT_EQ(window->renderer().description().rfind("software", 0), 0u) << window->renderer().description();
  }
  auto forced = Open("sdl");
  ASSERT_TRUE(forced);
  EXPECT_FALSE(forced->renderer().drawsInSoftware());
  EXPECT_EQ(forced->renderer().description(), "sdl: software");
  forced.reset();
  setenv("VELMORA_RENDERER", "sdl", 1);
  EXPECT_FALSE(Open("")->renderer().drawsInSoftware()) << "the environment, when the option is not given";
  EXPECT_TRUE(Open("software")->renderer().drawsInSoftware()) << "the option before the environment";
  unsetenv("VELMORA_RENDERER");
  // A renderer named to SDL is the one that draws.
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  EXPECT_FALSE(Open("")->renderer().drawsInSoftware());
}

TEST_F(WindowRendererWindow, TheEnginesWindowDrawsTheOffscreenPicture) {
  BuildScene();
  auto window = Open("");
  ASSERT_TRUE(window);
  window->renderer().Install(h.engine());
  auto shown = window->renderer().ReadPixels();
  ASSERT_TRUE(shown);
  auto offscreen = RenderSystem::CreateOffscreen(1080, 1920);
  auto drawn = offscreen->ReadPixels();
  ASSERT_TRUE(drawn);
  EXPECT_EQ(Differ(*shown, *drawn), 0);
  // Made smaller (the game asking for 405 x 720, which the dummy display holds), the window's new
  // surface is drawn on, as off-screen at that size draws.
  offscreen.reset();
  Screen::SetResolution(405, 720, false);
  window->Present();
  window->PollEvents(h.engine());
  ASSERT_EQ(window->renderer().outputWidth(), 405);
  ASSERT_EQ(window->renderer().outputHeight(), 720);
  SettleAt(window->renderer());
  auto smaller = window->renderer().ReadPixels();
  ASSERT_TRUE(smaller);
  auto small = RenderSystem::CreateOffscreen(405, 720);
  auto smallDrawn = small->ReadPixels();
  ASSERT_TRUE(smallDrawn);
  EXPECT_EQ(Differ(*smaller, *smallDrawn), 0);
  small.reset();
  Screen::Reset();
  // SDL's own renderer draws the same scene otherwise (what the window showed before).
  window.reset();
  auto sdl = Open("sdl");
  ASSERT_TRUE(sdl);
  sdl->renderer().Install(h.engine());
  auto other = sdl->renderer().ReadPixels();
  ASSERT_TRUE(other);
  EXPECT_GT(Differ(*other, *drawn), 0);
}

TEST_F(WindowRendererWindow, AFrameDrawnAgainOnlyWhereItChangedIsTheWholePicture) {
  BuildScene();
  auto window = Open("");
  ASSERT_TRUE(window);
  RenderSystem& r = window->renderer();
  r.Install(h.engine());
  SettleAt(r);
  ASSERT_TRUE(r.ReadPixels());
  window->Present();
  const long long whole = static_cast<long long>(r.outputWidth()) * r.outputHeight();
  struct Change {
    const char* name;
    std::function<void()> make;
  } changes[] = {
      {"nothing", [] {}},
      {"a turned picture moved and turned further",
       [] {
         Transform* t = GameObject::Find("Turned")->transform();
         t->localPosition = t->localPosition + Vector3{13.5f, -7.25f, 0};
         t->localEulerAngles = {0, 0, 19.5f};
       }},
      {"a faded picture faded further",
       [] { GameObject::Find("Faded")->GetComponent<SpriteRenderer>()->color.a = 0.3f; }},
      {"the label's text, with glyphs not drawn before",
       [] { GameObject::Find("Label")->GetComponent<Text>()->text = "Velmora 67890 QZ"; }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    c.make();
    h.Step();
    auto shown = r.ReadPixels();
    ASSERT_TRUE(shown);
    window->Present();
    if (std::string(c.name) == "nothing")
      EXPECT_EQ(r.stats().pixelsDrawnAgain, 0);
    else
      EXPECT_LT(r.stats().pixelsDrawnAgain, whole / 2) << "drawn again in part";
    auto offscreen = RenderSystem::CreateOffscreen(r.outputWidth(), r.outputHeight());
    auto drawn = offscreen->ReadPixels();
    ASSERT_TRUE(drawn);
    EXPECT_EQ(Differ(*shown, *drawn), 0);
    offscreen.reset();
    r.Install(h.engine());
  }
}

TEST_F(WindowRendererWindow, ASettledSizeIsRasterisedAsideWhileANearSizeStandsIn) {
  BuildScene();
  auto window = Open("");
  ASSERT_TRUE(window);
  RenderSystem& r = window->renderer();
  r.Install(h.engine());
  h.Step(3);
  auto* turned = FindObjectOfType<SpriteRenderer>();
  for (auto* s : FindObjectsOfType<SpriteRenderer>())
    if (s->gameObject()->name == "Turned") turned = s;
  ASSERT_EQ(turned->gameObject()->name, "Turned");
  // A tenth smaller and held there: the first frames draw the size it has, none waits.
  turned->transform()->localScale = {1.3f * 0.9f, 1.3f * 0.9f, 1};
  const long long before = r.stats().spriteRasterisations;
  h.Step(2);
  EXPECT_EQ(r.stats().spriteRasterisations, before) << "not rasterised while the frame was drawn";
  EXPECT_EQ(r.stats().spriteRasterisationsPending, 1);
  SettleAt(r);
  ASSERT_EQ(r.stats().spriteRasterisations, before + 1) << "rasterised aside, once";
  auto shown = r.ReadPixels();
  ASSERT_TRUE(shown);
  // Now at its own size, as off-screen draws it.
  auto offscreen = RenderSystem::CreateOffscreen(1080, 1920);
  auto drawn = offscreen->ReadPixels();
  ASSERT_TRUE(drawn);
  EXPECT_EQ(Differ(*shown, *drawn), 0);
}

}  // namespace
