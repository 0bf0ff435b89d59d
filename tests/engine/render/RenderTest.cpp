#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/audio/Audio.h"
#include "engine/core/Camera.h"
#include "engine/core/Random.h"
#include "engine/platform/AtomicFile.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SoftBlit.h"
#include "engine/render/SpriteAssets.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace {

// A sprite of one colour, made in code: 100 x 100 units.
SpritePtr Solid(Color32 c, int size = 100) {
  auto tex = std::make_shared<Texture2D>(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) tex->SetPixel(x, y, c);
  tex->Apply();
  return Sprite::Create(tex, Rect{0, 0, float(size), float(size)});
}

// The bytes the cache holds for a picture of w x h pixels, held once as the quad blitter reads it.
size_t HeldBytes(int w, int h) {
  std::vector<uint32_t> texels(size_t(w) * size_t(h), 0);
  return SoftPicture(texels.data(), w, h, w).bytes();
}

SpriteRenderer* Place(const std::string& name, SpritePtr s, Vector3 at, int order = 0) {
  GameObject* go = GameObject::Create(name);
  go->transform()->localPosition = at;
  auto* r = go->AddComponent<SpriteRenderer>();
  r->sprite = std::move(s);
  r->sortingOrder = order;
  return r;
}

// World position to the pixel of a 1080 x 1920 capture (y from the bottom).
Color32 At(const Texture2D& t, float x, float y) { return t.GetPixel(int(540 + x), int(960 + y)); }

class RenderTest : public ::testing::Test {
 protected:
  engine::testing::Harness h;
  std::unique_ptr<RenderSystem> renderer = RenderSystem::CreateOffscreen(1080, 1920);
  void SetUp() override { renderer->Install(h.engine()); }
};

const Color32 kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255};

TEST_F(RenderTest, SpritesDrawInSortingOrderWithTintFlipAndAlpha) {
  Place("Back", Solid(kRed), {0, 0, 0}, 1);
  Place("Front", Solid(kBlue), {50, 0, 0}, 0);  // lower order: drawn first, under
  auto* half = Place("Half", Solid({255, 255, 255, 255}), {-300, 300, 0});
  half->color = Color{0, 1, 0, 0.5f};
  auto px = renderer->ReadPixels();
  EXPECT_EQ(At(*px, 20, 0), kRed) << "the higher sorting order is on top";
  EXPECT_EQ(At(*px, 80, 0), kBlue);
  EXPECT_EQ(At(*px, 200, 0), kBlack) << "the camera background outside the sprites";
  Color32 g = At(*px, -300, 300);
  EXPECT_EQ(g.r, 0);
  EXPECT_NEAR(g.g, 128, 2);
  GameObject::Find("Front")->GetComponent<SpriteRenderer>()->sortingLayer = 1;
  px = renderer->ReadPixels();
  EXPECT_EQ(At(*px, 20, 0), kBlue) << "the sorting layer outranks the order";
}

TEST_F(RenderTest, CameraBackgroundAndLetterbox) {
  GameObject* cam = GameObject::Create("Main Camera");
  cam->tag = "MainCamera";
  cam->transform()->localPosition = {100, 0, -10};
  cam->AddComponent<Camera>()->backgroundColor = Color::FromBytes(10, 20, 30);
  Place("S", Solid(kRed), {100, 0, 0});
  auto px = renderer->ReadPixels();
  EXPECT_EQ(At(*px, 0, 0), kRed) << "the camera centre is the screen centre";
  EXPECT_EQ(At(*px, 300, 300), (Color32{10, 20, 30, 255}));
  // A wider surface: the world is letterboxed with black bars.
  renderer.reset();
  renderer = RenderSystem::CreateOffscreen(1600, 1920);
  px = renderer->ReadPixels();
  EXPECT_EQ(px->width(), 1600);
  EXPECT_EQ(px->GetPixel(100, 960), kBlack);
  EXPECT_EQ(px->GetPixel(800, 960), kRed);
  EXPECT_EQ(px->GetPixel(800 + 400, 960), (Color32{10, 20, 30, 255}));
}

TEST_F(RenderTest, TheBackgroundShowsWhereverTheFirstPictureLeavesItVisible) {
  // A picture file larger than the screen, opaque but for a see-through square in its middle.
  engine::testing::TempDir dir;
  Texture2D art(1200, 2000);
  for (int y = 0; y < 2000; ++y)
    for (int x = 0; x < 1200; ++x) {
      const bool hole = x >= 560 && x < 640 && y >= 960 && y < 1040;
      art.SetPixel(x, y, hole ? Color32{0, 0, 0, 0} : Color32{200, 100, 50, 255});
    }
  const std::string file = dir.path() + "/wall.png";
  const std::vector<uint8_t> png = art.EncodeToPNG();
  ASSERT_TRUE(WriteFileAtomic(file, std::string(png.begin(), png.end())));
  GameObject* cam = GameObject::Create("Main Camera");
  cam->tag = "MainCamera";
  cam->transform()->localPosition = {0, 0, -10};
  cam->AddComponent<Camera>()->backgroundColor = Color::FromBytes(10, 20, 30);
  SpritePtr wall = Sprite::Load(file);
  ASSERT_TRUE(wall);
  auto* r = Place("Wall", wall, {0, 0, 0});
  const Color32 bg{10, 20, 30, 255}, paint{200, 100, 50, 255};
  struct Case {
    const char* name;
    Color tint;
    Vector3 at;
    Color32 centre, corner;
  } cases[] = {
      {"covering: the hole shows the background", Color::white(), {0, 0, 0}, bg, paint},
      {"faded: the background under it too", Color{1, 1, 1, 0.5f}, {0, 0, 0}, bg, {105, 60, 40, 255}},
      {"moved off a corner", Color::white(), {300, 300, 0}, paint, bg},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    r->color = c.tint;
    r->transform()->localPosition = c.at;
    auto px = renderer->ReadPixels();
    EXPECT_EQ(At(*px, 0, 0), c.centre);
    const Color32 corner = At(*px, -530, -950);
    EXPECT_NEAR(corner.r, c.corner.r, 2);
    EXPECT_NEAR(corner.g, c.corner.g, 2);
    EXPECT_NEAR(corner.b, c.corner.b, 2);
  }
}

TEST_F(RenderTest, CapturesAsPngAndJpeg) {
  Place("S", Solid(kRed, 200), {0, 0, 0});
  engine::testing::TempDir dir;
  std::string png = dir.path() + "/frame.png", jpg = dir.path() + "/frame.jpg";
  std::vector<bool> done;
  renderer->RequestCapture(png, [&](bool ok) { done.push_back(ok); });
  renderer->RequestCapture(jpg, [&](bool ok) { done.push_back(ok); });
  h.Step();  // drawn in the Draw phase, written in the Capture phase
  EXPECT_EQ(done, (std::vector<bool>{true, true}));
  for (const std::string& path : {png, jpg}) {
    auto t = Texture2D::LoadFromFile(path);
    ASSERT_TRUE(t) << path;
    EXPECT_EQ(t->width(), 1080);
    EXPECT_EQ(t->height(), 1920);
    Color32 c = t->GetPixel(540, 960);
    EXPECT_GT(c.r, 240);
    EXPECT_LT(c.g + c.b, 20);
    EXPECT_LT(t->GetPixel(10, 10).r, 10);
  }
  auto bytes = ReadFileBounded(jpg);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(static_cast<unsigned char>((*bytes)[0]), 0xFF) << "a JPEG file";
  EXPECT_EQ(static_cast<unsigned char>((*bytes)[1]), 0xD8);
  // Game code's capture goes into the data directory; the JPEG encoder is there for sharing.
  ScreenCapture::CaptureScreenshot("shots/one.png");
  h.Step();
  EXPECT_TRUE(std::filesystem::exists(h.dataDir() + "/shots/one.png"));
  auto shot = ScreenCapture::CaptureScreenshotAsTexture();
  ASSERT_TRUE(shot);
  std::vector<uint8_t> encoded = shot->EncodeToJPG(80);
  Texture2D back(0, 0);
  ASSERT_TRUE(back.LoadImage(encoded));
  EXPECT_EQ(back.width(), 1080);
  // Headless frames are drawn only when a picture is wanted.
  long long drawn = renderer->stats().framesDrawn;
  h.Step(5);
  EXPECT_EQ(renderer->stats().framesDrawn, drawn);
  // A capture that cannot be written reports it.
  renderer->RequestCapture(dir.path() + "/missing/dir/x.png", [&](bool ok) { done.push_back(ok); });
  h.Step();
  EXPECT_FALSE(done.back());
}

TEST(Texture, LoadImageRefusesWhatItShouldNotDecode) {
  Texture2D t(2, 2);
  t.SetPixel(0, 0, {1, 2, 3, 4});
  auto png = t.EncodeToPNG();
  Texture2D back(0, 0);
  ASSERT_TRUE(back.LoadImage(png));
  EXPECT_EQ(back.GetPixel(0, 0), (Color32{1, 2, 3, 4}));
  // Not a picture; a PNG whose header claims 100000 x 100000 pixels; a picture over the limit.
  EXPECT_FALSE(back.LoadImage({'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'}));
  std::vector<uint8_t> huge(png.begin(), png.begin() + 33);
  huge[16] = 0, huge[17] = 1, huge[18] = 0x86, huge[19] = 0xA0;  // width 100000
  huge[20] = 0, huge[21] = 1, huge[22] = 0x86, huge[23] = 0xA0;
  EXPECT_FALSE(back.LoadImage(huge));
  EXPECT_FALSE(back.LoadImage(png, 1, 1));
  EXPECT_EQ(back.width(), 2) << "a refused picture leaves the image as it was";
  EXPECT_FALSE(back.LoadImage({}));
}

TEST_F(RenderTest, VectorSpritesAreRasterisedOnceAtTheDrawnSize) {
  auto flower = Sprite::Load("engine/flower.svg");
  ASSERT_TRUE(flower);
  EXPECT_EQ(flower->size(), (Vector2{320, 320}));
  EXPECT_EQ(flower->name, "flower");
  EXPECT_EQ(Sprite::Load("engine/flower.svg"), flower) << "cached";
  EXPECT_EQ(Sprite::Load("engine/flower.svg", 2)->size(), (Vector2{160, 160}));
  auto* r = Place("F", flower, {0, 0, 0});
  renderer->drawEveryFrame = true;
  h.Step(3);
  EXPECT_EQ(renderer->stats().spriteRasterisations, 1);
  auto px = renderer->ReadPixels();
  Color32 centre = At(*px, 0, 0), petal = At(*px, 0, 110), outside = At(*px, 0, 170);
  EXPECT_GT(centre.r, 200);
  EXPECT_GT(centre.g, 150) << "the yellow centre";
  EXPECT_GT(petal.r, 200);
  EXPECT_LT(petal.g, 160) << "a pink petal";
  EXPECT_EQ(outside, kBlack);
  r->transform()->localScale = {0.5f, 0.5f, 1};
  h.Step();
  EXPECT_EQ(renderer->stats().spriteRasterisations, 2) << "a new size is rasterised once";
  EXPECT_EQ(At(*renderer->ReadPixels(), 0, 110), kBlack);
  // A sprite scaled a little more every frame is not rasterised every frame.
  for (int i = 0; i < 60; ++i) {
    r->transform()->localScale = {0.5f + 0.01f * float(i), 0.5f + 0.01f * float(i), 1};
    h.Step();
  }
  EXPECT_LT(renderer->stats().spriteRasterisations, 20);
  // Once the size holds, the sprite is rasterised at it, once.
  long long moving = renderer->stats().spriteRasterisations;
  h.Step(5);
  EXPECT_EQ(renderer->stats().spriteRasterisations, moving + 1);
  // The same zoom again finds every size it needs.
  for (int i = 0; i < 60; ++i) {
    r->transform()->localScale = {0.5f + 0.01f * float(i), 0.5f + 0.01f * float(i), 1};
    h.Step();
  }
  h.Step(2);
  EXPECT_EQ(renderer->stats().spriteRasterisations, moving + 1);
  EXPECT_EQ(Sprite::Load("engine/missing.svg"), nullptr);
  EXPECT_TRUE(h.HasLog("Sprite: cannot load"));
}

// Off-screen a picture is held once, as the quad blitter reads it, whether it is drawn upright,
// rotated or sheared (a rotation inside a parent scaled unevenly); only a textured mesh that is no
// quad makes SDL's copy of its picture, which then draws as well.
TEST_F(RenderTest, OffScreenPicturesAreHeldOnceHoweverTheyAreTurned) {
  auto flower = Sprite::Load("engine/flower.svg");  // 320 x 320 units
  ASSERT_TRUE(flower);
  Place("Upright", flower, {-300, 500, 0});
  Place("Turned", flower, {300, 500, 0})->transform()->localEulerAngles.z = 30;
  GameObject* squeezed = GameObject::Create("Squeezed");
  squeezed->transform()->localPosition = {0, -200, 0};
  squeezed->transform()->localScale = {1, 0.5f, 1};
  SpriteRenderer* sheared = Place("Sheared", flower, {0, 0, 0});
  sheared->transform()->SetParent(squeezed->transform(), false);
  sheared->transform()->localEulerAngles.z = 45;
  auto px = renderer->ReadPixels();
  // The first two share the picture at 320 pixels; the sheared one is 320 x 0.79 pixels across.
  const int shearedSide = static_cast<int>(std::lround(320 * std::sqrt(0.5f + 0.125f)));
  EXPECT_EQ(renderer->stats().textureBytes, HeldBytes(320, 320) + HeldBytes(shearedSide, shearedSide));
  for (auto [x, y] : {std::pair{-300.f, 500.f}, {300.f, 500.f}, {0.f, -200.f}}) {
    Color32 centre = At(*px, x, y);
    EXPECT_GT(centre.r, 200) << x << ", " << y;
    EXPECT_GT(centre.g, 150) << "the yellow centre at " << x << ", " << y;
  }
  // A textured triangle: SDL draws it, from a copy of the picture made for it.
  GameObject* fan = GameObject::Create("Fan");
  fan->transform()->localPosition = {-300, -600, 0};
  auto mesh = fan->AddComponent<MeshFilter>()->mesh();
  mesh->vertices = {{-160, -160, 0}, {160, -160, 0}, {0, 160, 0}};
  mesh->uv = {{0, 0}, {1, 0}, {0.5f, 1}};
  mesh->triangles = {0, 1, 2};
  auto material = std::make_shared<Material>();
  material->SetTexture("_MainTex", flower);
  fan->AddComponent<MeshRenderer>()->sharedMaterials = {material};
  px = renderer->ReadPixels();
  EXPECT_EQ(renderer->stats().textureBytes,
            HeldBytes(320, 320) + HeldBytes(shearedSide, shearedSide) + size_t(320) * 320 * 4)
      << "the triangle's picture is the 320 pixels one, and SDL's copy of it is made";
  Color32 inside = At(*px, -300, -600);
  EXPECT_GT(inside.r, 200);
  EXPECT_GT(inside.g, 150) << "the flower's centre through SDL's copy";
}

// The first frame drawn in a new scene keeps the pictures it shows (those a kept object shows in
// both scenes included) and lets the last scene's go; the next scene that shows them again
// rasterises them again.
TEST_F(RenderTest, ANewScenesFirstFrameReleasesWhatItDoesNotShow) {
  // Three sprites of one file: 320, 160 and 80 units across.
  auto big = Sprite::Load("engine/flower.svg"), small = Sprite::Load("engine/flower.svg", 2),
       tiny = Sprite::Load("engine/flower.svg", 4);
  ASSERT_TRUE(big && small && tiny);
  SceneManager::Register("Garden", [big, small] {
    Place("Big", big, {0, 300, 0});
    Place("Small", small, {0, -300, 0});
  });
  SceneManager::Register("Yard", [small] { Place("Small", small, {0, -300, 0}); });
  h.Load("Garden");
  DontDestroyOnLoad(Place("Kept", tiny, {300, 0, 0})->gameObject());
  renderer->drawEveryFrame = true;
  h.Step(2);
  EXPECT_EQ(renderer->stats().textureBytes, HeldBytes(320, 320) + HeldBytes(160, 160) + HeldBytes(80, 80));
  const long long rasterised = renderer->stats().spriteRasterisations;
  SceneManager::LoadScene("Yard");
  h.Step(2);  // the load comes at the end of the first
  EXPECT_EQ(renderer->stats().textureBytes, HeldBytes(160, 160) + HeldBytes(80, 80))
      << "the big flower went with its scene";
  EXPECT_EQ(renderer->stats().spriteRasterisations, rasterised) << "what the new scene shows stayed";
  SceneManager::LoadScene("Garden");
  h.Step(2);
  EXPECT_EQ(renderer->stats().spriteRasterisations, rasterised + 1) << "the big flower, rasterised again";
  EXPECT_EQ(renderer->stats().textureBytes, HeldBytes(320, 320) + HeldBytes(160, 160) + HeldBytes(80, 80));
}

// Off-screen, vector art drawn larger than the output is rasterised only around the part on the
// output, which draws the pixels the whole picture would (but a few, within a few levels: the
// rasteriser's rounding); the part stays while what is shown stays inside it, a pan rasterises a new part
// every dozen frames or so in place of the old, and art wholly off the output is not rasterised.
TEST_F(RenderTest, ArtLargerThanTheOutputIsRasterisedOnlyAroundWhatIsShown) {
  auto huge = Sprite::Load("engine/flower.svg", 0.125f);  // 2560 x 2560 units, one pixel each
  ASSERT_TRUE(huge);
  SpriteRenderer* r = Place("Huge", huge, {0, 0, 0});
  renderer->drawEveryFrame = true;
  // The whole picture as the quad blitter holds it, to compare the frames with.
  SDL_Surface* whole = SpriteAssets::RasteriseSvg(*huge, 2560, 2560);
  ASSERT_TRUE(whole);
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(whole, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(whole);
  ASSERT_TRUE(argb);
  const SoftPicture reference(static_cast<const uint32_t*>(argb->pixels), argb->w, argb->h, argb->pitch / 4);
  SDL_FreeSurface(argb);
  // Every pixel of the frame against the whole picture laid over the black background with its
  // top-left corner at the output's (left, top).
  auto sameAsWhole = [&](int left, int top) {
    auto px = renderer->ReadPixels();
    int off = 0, worst = 0;
    for (int y = 0; y < 1920; ++y)
      for (int x = 0; x < 1080; ++x) {
        const bool inside = x >= left && x < left + 2560 && y >= top && y < top + 2560;
        const uint32_t t = inside ? reference.texels()[size_t(y - top) * 2560 + size_t(x - left)] : 0;
        const Color32 want{uint8_t(t >> 16), uint8_t(t >> 8), uint8_t(t), 255}, got = px->GetPixel(x, 1919 - y);
        const int d = std::max(
            {std::abs(want.r - got.r), std::abs(want.g - got.g), std::abs(want.b - got.b), std::abs(want.a - got.a)});
        off += d > 0, worst = std::max(worst, d);
      }
    EXPECT_LE(worst, 8) << "at " << left << ", " << top;
    EXPECT_LT(off, 1080 * 1920 / 1000) << "at " << left << ", " << top;
  };
  h.Step(2);
  EXPECT_EQ(renderer->stats().spriteRasterisations, 1);
  // Columns 740 to 1820 and rows 320 to 2240 are shown: a pixel more and the margin each way.
  EXPECT_EQ(renderer->stats().textureBytes, HeldBytes(1082 + 128, 1922 + 128));
  sameAsWhole(-740, -320);
  // Panning slowly stays inside the part.
  for (int i = 1; i <= 20; ++i) {
    r->transform()->localPosition = {2.0f * float(i), 0, 0};
    h.Step();
  }
  EXPECT_EQ(renderer->stats().spriteRasterisations, 1) << "the same part while it holds what is shown";
  sameAsWhole(-740 + 40, -320);
  // Panning fast: a part every dozen frames or so, each in place of the one before.
  for (int i = 1; i <= 40; ++i) {
    r->transform()->localPosition = {40 - 20.0f * float(i), 0, 0};
    h.Step();
    EXPECT_LE(renderer->stats().textureBytes, HeldBytes(1082 + 128 + 1080 / 3, 1922 + 128)) << "frame " << i;
  }
  EXPECT_GE(renderer->stats().spriteRasterisations, 3);
  EXPECT_LE(renderer->stats().spriteRasterisations, 6);
  sameAsWhole(-740 - 760, -320);
  // Off the output: nothing to rasterise.
  const long long before = renderer->stats().spriteRasterisations;
  r->transform()->localPosition = {4000, 0, 0};
  h.Step(3);
  EXPECT_EQ(renderer->stats().spriteRasterisations, before);
}

// A large picture zooming in holds one size of itself, not every size its last frames drew: the
// sizes it has passed go in the frame that draws a new one. A figure's smaller poses stay.
TEST_F(RenderTest, AZoomingPictureHoldsOnlyTheSizeItShows) {
  auto huge = Sprite::Load("engine/flower.svg", 0.125f);  // 2560 x 2560 units, one pixel each
  auto pose = Sprite::Load("engine/flower.svg");          // 320 x 320
  ASSERT_TRUE(huge && pose);
  SpriteRenderer* r = Place("Huge", huge, {0, 0, 0});
  SpriteRenderer* figure = Place("Figure", pose, {0, -600, 0}, 1);
  renderer->drawEveryFrame = true;
  // The figure at two sizes, each settled once: both stay.
  h.Step(2);
  figure->transform()->localScale = {1.25f, 1.25f, 1};
  h.Step(2);
  const long long poses = renderer->stats().spriteRasterisations;
  // The largest picture of the zoom: what the output shows of it, a pixel more and the margin each
  // way, and the lead ahead of what is shown moving; two sizes of it are more.
  const size_t one = HeldBytes(1082 + 128 + 1080 / 3, 1922 + 128 + 1920 / 3);
  const size_t figures = HeldBytes(320, 320) + HeldBytes(400, 400);
  int sizes = 0;
  for (int i = 0; i <= 40; ++i) {
    const float scale = 0.5f + 0.5f * float(i) / 40;  // 1280 to 2560 pixels across
    r->transform()->localScale = {scale, scale, 1};
    const long long before = renderer->stats().spriteRasterisations;
    h.Step();
    sizes += renderer->stats().spriteRasterisations > before;
    EXPECT_LE(renderer->stats().textureBytes, one + figures) << "frame " << i;
  }
  EXPECT_GE(sizes, 3) << "the zoom passed through several sizes";
  // The figure's poses were not rasterised again.
  figure->transform()->localScale = {1, 1, 1};
  h.Step();
  figure->transform()->localScale = {1.25f, 1.25f, 1};
  h.Step();
  EXPECT_EQ(renderer->stats().spriteRasterisations, poses + sizes);
}

// A figure that squashes and stretches (wider as it is shorter, taller as it is hit) is drawn
// from the picture of the size it held, scaled, not rasterised at a ladder size for each step of
// the squash; a pose it holds for a moment between squashes is drawn from it too, and one it holds
// on is rasterised at its own size, once.
TEST_F(RenderTest, ASquashingFigureIsDrawnFromThePictureOfItsHeldSize) {
  auto flower = Sprite::Load("engine/flower.svg");  // 320 x 320 pixels
  ASSERT_TRUE(flower);
  SpriteRenderer* r = Place("Figure", flower, {0, 0, 0});
  renderer->drawEveryFrame = true;
  h.Step(3);
  ASSERT_EQ(renderer->stats().spriteRasterisations, 1);
  struct Step {
    float x, y;  // the figure's scale
    int frames;  // held for
  };
  const Step squash[] = {{1.05f, 0.95f, 1}, {1.12f, 0.9f, 1},  {1.2f, 0.84f, 1},  {1.12f, 0.9f, 2},
                         {0.9f, 1.12f, 1},  {0.84f, 1.25f, 3}, {0.92f, 1.08f, 1}, {1, 1, 1}};
  for (int round = 0; round < 3; ++round)
    for (const Step& s : squash) {
      r->transform()->localScale = {s.x, s.y, 1};
      h.Step(s.frames);
      EXPECT_EQ(renderer->stats().textureBytes, HeldBytes(320, 320)) << s.x << " x " << s.y;
    }
  EXPECT_EQ(renderer->stats().spriteRasterisations, 1) << "every step drawn from the one picture";
  // Drawn stretched, the picture still fills the figure's outline.
  r->transform()->localScale = {1.25f, 0.84f, 1};
  h.Step();
  auto px = renderer->ReadPixels();
  EXPECT_GT(At(*px, 0, 0).r, 200) << "the centre";
  EXPECT_GT(At(*px, 150, 58).r, 200) << "a petal, stretched past where it reaches unstretched";
  EXPECT_EQ(At(*px, 0, 140), kBlack) << "above the squashed outline";
  // A pose held on is rasterised at its own size, once.
  h.Step(40);
  EXPECT_EQ(renderer->stats().spriteRasterisations, 2);
  // Scaled alike both ways (a zoom, not a squash), a held size is rasterised at once.
  r->transform()->localScale = {1.1f, 1.1f, 1};
  h.Step(3);
  EXPECT_EQ(renderer->stats().spriteRasterisations, 4) << "a ladder size while it moved, then its own";
}

// A picture of the interface that is wholly clear (a flash waiting for its cue) is not rasterised
// until it shows.
TEST_F(RenderTest, AClearInterfacePictureIsNotRasterisedUntilItShows) {
  auto flower = Sprite::Load("engine/flower.svg");
  ASSERT_TRUE(flower);
  auto* flash = engine::testing::OnCanvas("Flash", {320, 320})->AddComponent<Image>();
  flash->sprite = flower;
  flash->color = Color{1, 1, 1, 0};
  renderer->drawEveryFrame = true;
  h.Step(3);
  EXPECT_EQ(renderer->stats().spriteRasterisations, 0);
  EXPECT_EQ(At(*renderer->ReadPixels(), 0, 0), kBlack);
  flash->color = Color{1, 1, 1, 1};
  h.Step();
  EXPECT_EQ(renderer->stats().spriteRasterisations, 1);
  EXPECT_GT(At(*renderer->ReadPixels(), 0, 0).r, 200) << "the flash shows";
}

// Off-screen, a label laid at its own size is drawn from the glyph page itself: no texture of the
// page is made. One that scales as it moves makes it (its glyphs are drawn scaled), and it goes
// once no label has drawn from it for a while.
TEST_F(RenderTest, AGlyphPagesTextureIsMadeOnlyWhileScaledGlyphsNeedIt) {
  GameObject* go = engine::testing::OnCanvas("Label", {400, 300});
  auto* label = go->AddComponent<Text>();
  label->text = "88";
  label->fontSize = 120;
  label->alignment = TextAlignment::Center;
  renderer->drawEveryFrame = true;
  auto inked = [&] {
    auto px = renderer->ReadPixels();
    int n = 0;
    for (int y = -100; y < 100; ++y)
      for (int x = -150; x < 150; ++x) n += At(*px, float(x), float(y)).r > 200 ? 1 : 0;
    return n;
  };
  h.Step(3);
  EXPECT_EQ(renderer->stats().textureBytes, 0u) << "no texture of the page";
  EXPECT_GT(inked(), 500) << "the label drawn from the page";
  for (int i = 1; i <= 5; ++i) {
    go->transform()->localScale = {1 + 0.03f * float(i), 1 + 0.03f * float(i), 1};
    h.Step();
  }
  EXPECT_GT(renderer->stats().textureBytes, 0u) << "glyphs drawn scaled: the page's texture";
  EXPECT_GT(inked(), 500);
  h.Step(130);
  EXPECT_EQ(renderer->stats().textureBytes, 0u) << "settled at its size, the label left the texture idle";
  EXPECT_GT(inked(), 500);
}

TEST_F(RenderTest, SpriteAnimationKeys) {
  auto* r = Place("S", nullptr, {0, 0, 0});
  EXPECT_TRUE(r->SetAnimatedFloat("color.a", 0.25f));
  EXPECT_TRUE(r->SetAnimatedFloat("color.g", 0.5f));
  EXPECT_FALSE(r->SetAnimatedFloat("size", 1));
  EXPECT_EQ(r->color, (Color{1, 0.5f, 1, 0.25f}));
  EXPECT_TRUE(r->SetAnimatedText("sprite", "engine/spark"));
  ASSERT_TRUE(r->sprite);
  EXPECT_EQ(r->sprite->name, "spark");
  Sprite::Register("hero_idle", Solid(kRed));
  r->SetAnimatedText("sprite", "hero_idle");
  EXPECT_EQ(r->sprite, Sprite::Find("hero_idle"));
  // An animation naming a missing sprite every frame logs it once.
  for (int i = 0; i < 3; ++i) r->SetAnimatedText("sprite", "no_such_sprite");
  EXPECT_EQ(r->sprite, nullptr);
  EXPECT_EQ(h.CountLog("Sprite: no sprite named no_such_sprite"), 1);
}

TEST_F(RenderTest, LinesAndMeshes) {
  auto* line = GameObject::Create("Line")->AddComponent<LineRenderer>();
  line->positionCount(3);
  line->SetPosition(0, {-400, -500, 0});
  line->SetPosition(1, {0, -500, 0});
  line->SetPosition(2, {0, -100, 0});
  line->SetPosition(3, {1, 1, 0});
  EXPECT_TRUE(h.HasLog("LineRenderer.SetPosition: index 3"));
  EXPECT_EQ(line->positionCount(), 3);
  line->startWidth = line->endWidth = 20;
  line->startColor = line->endColor = Color{0, 1, 0, 1};
  // The battle's band: two triangles from a mesh.
  GameObject* band = GameObject::Create("Band");
  auto mesh = band->AddComponent<MeshFilter>()->mesh();
  mesh->vertices = {{200, 200, -100}, {200, 400, -100}, {400, 200, -100},
                    {400, 200, -100}, {200, 400, -100}, {400, 400, -100}};
  mesh->triangles = {0, 1, 2, 3, 4, 5};
  mesh->uv = {{0, 1}, {1, 1}, {0, 0}, {0, 0}, {1, 1}, {1, 0}};
  mesh->RecalculateNormals();
  band->AddComponent<MeshRenderer>()->color = Color{0, 0, 1, 1};
  auto px = renderer->ReadPixels();
  EXPECT_EQ(At(*px, -200, -500), (Color32{0, 255, 0, 255}));
  EXPECT_EQ(At(*px, 0, -300), (Color32{0, 255, 0, 255}));
  EXPECT_EQ(At(*px, -200, -530), kBlack);
  EXPECT_EQ(At(*px, 300, 300), kBlue);
  EXPECT_EQ(At(*px, 450, 300), kBlack);
}

TEST_F(RenderTest, ParticlesPlayOnCreationForTheirDurationWithoutTouchingTheGameRandom) {
  std::mt19937 before = Random::gen();
  GameObject* go = GameObject::Create("Burst");
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->main.duration = 0.5f;
  ps->main.startLifetime = 0.5f;
  ps->emission.bursts = {{0, 30}};
  EXPECT_TRUE(ps->isPlaying()) << "plays on creation";
  h.Step();
  EXPECT_EQ(ps->particleCount(), 30);
  auto px = renderer->ReadPixels();
  int lit = 0;
  for (int y = 700; y < 1220; y += 4)
    for (int x = 280; x < 800; x += 4) lit += px->GetPixel(x, y).r > 0;
  EXPECT_GT(lit, 30) << "particles are drawn around the emitter";
  h.Step(35);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying()) << "a cycle that does not loop ends with its last particle";
  EXPECT_TRUE(Random::gen() == before) << "the game random sequence is untouched";
  ps->Play();
  h.Step();
  EXPECT_EQ(ps->particleCount(), 30);
  ps->Stop(true);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
  // The same system gives the same particles every time; the seed changes them.
  std::vector<ParticleSystem*> systems;
  for (uint32_t seed : {7u, 7u, 8u}) {
    systems.push_back(GameObject::Create("P")->AddComponent<ParticleSystem>());
    systems.back()->randomSeed = seed;
  }
  h.Step(10);
  EXPECT_GT(systems[0]->bounds().width, 0);
  EXPECT_EQ(systems[0]->bounds(), systems[1]->bounds());
  EXPECT_NE(systems[0]->bounds(), systems[2]->bounds());
}

}  // namespace

namespace {

TEST(HarnessRendering, CapturesWorkInEveryTestAndTheRecorderStartsEmpty) {
  for (int run = 0; run < 2; ++run) {
    engine::testing::Harness h;
    EXPECT_EQ(RenderSystem::Current(), &h.renderer());
    ASSERT_NE(Audio::recorder(), nullptr);
    EXPECT_TRUE(Audio::recorder()->events().empty());
    Audio::recorder()->Record({});
    ScreenCapture::CaptureScreenshot("image.png");
    h.Step();
    EXPECT_TRUE(std::filesystem::exists(h.dataDir() + "/image.png"));
    auto t = ScreenCapture::CaptureScreenshotAsTexture();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width(), 1080);
  }
  EXPECT_EQ(RenderSystem::Current(), nullptr);
}

}  // namespace
