// Flip-book animation on images, sprite renderers and material copies, and sprite maps.
#include <gtest/gtest.h>

#include <vector>

#include "UiTestSupport.h"
#include "engine/render/Mesh.h"
#include "engine/render/SpriteRenderer.h"
#include "ui/FlipAnimation.h"

using namespace engine;

namespace {

// Three distinct opaque colours, so a single pixel tells which frame was drawn.
const Color32 kColours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};

class FlipTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The names frame0 to frame2 matter: the sprite map tests look sprites up by name.
    for (int i = 0; i < 3; ++i) frames.push_back(SolidSprite(kColours[i], "frame" + std::to_string(i)));
  }
  // A flip-book image of the three frames; with autoUpdate off, OnUpdate below advances it by
  // exactly a quarter of a frame's time.
  FlipAnimImage* MakeFlip(bool autoUpdate = false) {
    Image* image = MakeImage("Flip", {0, 0}, {200, 200}, Color::white());
    auto* flip = image->gameObject()->AddComponent<FlipAnimImage>();
    flip->image = image;
    flip->sprites = frames;
    // Without auto update a sprite lasts 0.5 s and Advance adds 0.25 s, so two calls pass per
    // sprite. Both numbers are exact in binary, so the call on which the index moves does not
    // drift.
    flip->secPerSpr = autoUpdate ? 0.1f : 0.5f;
    flip->autoUpdate = autoUpdate;
    return flip;
  }
  bool Advance(FlipAnimation* flip) {
    // Set right before the update, so the step does not depend on what the last engine frame left
    // in the global delta time.
    Time::deltaTime = 0.25f;
    return flip->OnUpdate();
  }
  int Shown(FlipAnimImage* flip) {
    // Compares sprite pointers, not colours. The result is -1 while the image shows none of the
    // three, as before the first update.
    for (int i = 0; i < 3; ++i)
      if (flip->image->sprite == frames[size_t(i)]) return i;
    return -1;
  }
  std::vector<SpritePtr> frames;
};

TEST_F(FlipTest, LoopsThroughTheSpritesAndShowsThem) {
  FlipAnimImage* flip = MakeFlip(true);
  h->Step();
  ASSERT_FALSE(flip->isStop()) << "plays on awake";
  // shown and runs are parallel: a changed sprite opens a new run, an unchanged one lengthens the
  // last. Sixty frames are about one second, or ten sprites of 0.1 s, so at least nine entries
  // must appear.
  std::vector<int> shown{Shown(flip)};
  std::vector<int> runs{1};
  for (int frame = 0; frame < 60; ++frame) {
    h->Step();
    int s = Shown(flip);
    if (s == shown.back())
      ++runs.back();
    else
      shown.push_back(s), runs.push_back(1);
    if (frame % 10 == 0) {
      EXPECT_EQ(At(*Frame(), 0, 0), kColours[s]) << "the frame shows the current sprite";
    }
  }
  ASSERT_GE(shown.size(), 9u);
  for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], int(i % 3));
  // Each sprite stays about 0.1 s: 6 or 7 frames of 1/60 s (the first and last runs are cut).
  for (size_t i = 1; i + 1 < runs.size(); ++i) {
    EXPECT_GE(runs[i], 6);
    EXPECT_LE(runs[i], 7);
  }
}

TEST_F(FlipTest, OnUpdateReportsEachWrap) {
  FlipAnimImage* flip = MakeFlip();
  std::vector<int> shown, wrapped;
  for (int call = 1; call <= 12; ++call) {
    if (Advance(flip)) wrapped.push_back(call);
    shown.push_back(Shown(flip));
  }
  // An update shows the current sprite first and adds the time afterwards. Call 2 fills the 0.5 s
  // and moves the index to 1, but sprite 1 appears only on call 3. In the same way the wrap is
  // reported on call 6, while sprite 2 is still shown.
  EXPECT_EQ(shown, (std::vector<int>{0, 0, 1, 1, 2, 2, 0, 0, 1, 1, 2, 2}));
  EXPECT_EQ(wrapped, (std::vector<int>{6, 12}));
  EXPECT_FALSE(flip->isStop());
}

TEST_F(FlipTest, PlayOnceStopsOnTheLastSpriteAndCompletesOnce) {
  FlipAnimImage* flip = MakeFlip();
  int completed = 0;
  flip->onComplete = [&] { ++completed; };
  flip->PlayOnce();
  std::vector<bool> results;
  for (int call = 0; call < 10; ++call) results.push_back(Advance(flip));
  // The true on the sixth call is the same wrap that looping reports; after it the animation is
  // stopped, so later calls return false.
  EXPECT_EQ(results, (std::vector<bool>{false, false, false, false, false, true, false, false, false, false}));
  EXPECT_TRUE(flip->isStop());
  EXPECT_EQ(Shown(flip), 2) << "the last sprite stays shown";
  // The index has already wrapped to 0 although the image keeps sprite 2, which is why Play below
  // begins with the first sprite.
  EXPECT_EQ(flip->currentIndex(), 0);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(flip->onComplete) << "the completion is cleared";
  // Play() goes on looping from the first sprite.
  flip->Play();
  EXPECT_FALSE(flip->playOnce);
  Advance(flip);
  EXPECT_EQ(Shown(flip), 0);
}

TEST_F(FlipTest, KillCompletesOnlyWhenAskedAndOnlyOnce) {
  struct Case {
    std::vector<bool> kills;
    int completions;
  } cases[] = {{{false}, 0}, {{true}, 1}, {{true, true}, 1}, {{false, true}, 1}};
  for (auto& c : cases) {
    FlipAnimImage* flip = MakeFlip();
    int completed = 0;
    flip->onComplete = [&] { ++completed; };
    Advance(flip);
    for (bool complete : c.kills) flip->Kill(complete);
    EXPECT_TRUE(flip->isStop());
    EXPECT_EQ(completed, c.completions);
    EXPECT_FALSE(Advance(flip)) << "a killed animation does not move";
  }
}

TEST_F(FlipTest, PlayStopAndStartPositions) {
  h->engine().BeginBuild();  // built like a scene: fields are set before the object wakes
  FlipAnimImage* flip = MakeFlip();
  flip->playOnAwake = false;
  h->engine().EndBuild();
  EXPECT_TRUE(flip->isStop()) << "a new animation is stopped unless it plays on awake";
  Advance(flip);
  EXPECT_EQ(flip->image->sprite, nullptr) << "a stopped animation shows nothing";
  flip->Play();
  Advance(flip), Advance(flip), Advance(flip);  // sprite 1, a quarter in
  flip->Stop();
  Advance(flip);
  EXPECT_EQ(flip->currentIndex(), 1);
  // elappsedSeconds counts within the current sprite: three updates give 0.75 s, of which sprite 0
  // used 0.5. The update after Stop added nothing.
  EXPECT_FLOAT_EQ(flip->elappsedSeconds, 0.25f);
  flip->Play();  // goes on where it was
  Advance(flip);
  // The 0.25 s kept from before the stop plus 0.25 s now complete sprite 1. Had Play started over,
  // the index would still be 0.
  EXPECT_EQ(flip->currentIndex(), 2);
  flip->PlayFromStart();
  EXPECT_EQ(flip->currentIndex(), 0);
  EXPECT_FLOAT_EQ(flip->elappsedSeconds, 0);
  Advance(flip);
  EXPECT_EQ(Shown(flip), 0);
}

TEST_F(FlipTest, WithoutAutoUpdateOnlyTheOwnerAdvances) {
  FlipAnimImage* flip = MakeFlip(false);
  flip->secPerSpr = 0.05f;
  // Thirty frames are about 0.5 s, ten times the time of a sprite, so an update made by the engine
  // would show.
  h->Step(30);
  EXPECT_EQ(flip->image->sprite, nullptr);
  EXPECT_EQ(flip->currentIndex(), 0);
  Advance(flip);
  EXPECT_EQ(Shown(flip), 0);
  // The update lasts 0.25 s, five times the time of a sprite, yet the index moves by one: a long
  // frame does not skip sprites.
  EXPECT_EQ(flip->currentIndex(), 1);
}

TEST_F(FlipTest, EmptyOrShortenedSpriteListsAreSafe) {
  FlipAnimImage* flip = MakeFlip();
  // Five updates of 0.25 s leave the index at 2, which is out of range for the one-sprite list set
  // next.
  Advance(flip), Advance(flip), Advance(flip), Advance(flip), Advance(flip);  // on sprite 2
  flip->Setup({frames[0]});
  Advance(flip);
  EXPECT_EQ(Shown(flip), 0) << "an index past a shortened list starts over";
  flip->Setup({}, 0.5f);
  // With no sprites there is no wrap to report, and the update must return before it indexes the
  // list.
  EXPECT_FALSE(Advance(flip));
}

TEST_F(FlipTest, SpriteRendererShowsTheFrames) {
  GameObject* go = GameObject::Create("Actor");
  auto* sr = go->AddComponent<SpriteRenderer>();
  auto* flip = go->AddComponent<FlipAnimSprRenderer>();
  flip->sprRenderer = sr;
  flip->Setup(frames, 0.5f);
  flip->autoUpdate = false;
  h->Step();
  EXPECT_EQ(flip->spriteRenderer(), sr);
  Advance(flip), Advance(flip), Advance(flip);
  // The third update is the first to show sprite 1, after two on sprite 0.
  EXPECT_EQ(sr->sprite, frames[1]);
}

TEST_F(FlipTest, MaterialCopyShowsTheFramesAndGoesWithTheComponent) {
  GameObject* go = GameObject::Create("Quad");
  auto* filter = go->AddComponent<MeshFilter>();
  auto mesh = filter->mesh();
  mesh->vertices = {{-50, -50}, {-50, 50}, {50, 50}, {50, -50}};
  mesh->triangles = {0, 1, 2, 2, 3, 0};
  mesh->uv = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  auto* renderer = go->AddComponent<MeshRenderer>();
  auto source = std::make_shared<Material>();
  source->name = "frames";
  auto other = std::make_shared<Material>();
  // Two slots, of which only the one holding sourceMaterial may be replaced by the copy; the other
  // must stay as it is.
  renderer->sharedMaterials = {source, other};
  auto* flip = go->AddComponent<FlipAnimMaterial>();
  flip->sourceMaterial = source;
  flip->autoUpdate = false;
  // A sheet of two frames side by side: each frame is shown as the whole sheet.
  auto sheet = std::make_shared<Texture2D>(16, 8);
  auto left = Sprite::Create(sheet, Rect{0, 0, 8, 8}), right = Sprite::Create(sheet, Rect{8, 0, 8, 8});
  flip->Setup({left, right, frames[2]}, 0.5f);
  h->Step();

  auto copy = flip->copiedMaterial;
  ASSERT_TRUE(copy);
  EXPECT_NE(copy, source);
  EXPECT_EQ(renderer->sharedMaterials, (std::vector<std::shared_ptr<Material>>{copy, other}));
  Advance(flip);
  ASSERT_TRUE(copy->mainTexture());
  EXPECT_EQ(copy->mainTexture()->texture(), sheet);
  EXPECT_EQ(copy->mainTexture()->rect(), (Rect{0, 0, 16, 8})) << "the frame's whole texture";
  EXPECT_EQ(source->mainTexture(), nullptr) << "the source is not changed";
  // Together with the update above these make five, and the fifth shows sprite 2.
  Advance(flip), Advance(flip), Advance(flip), Advance(flip);
  EXPECT_EQ(copy->mainTexture(), frames[2]);
  flip->Setup();
  EXPECT_EQ(flip->copiedMaterial, copy) << "a live copy is kept";

  // Disabling drops the copy and puts the source back into its slot, so the renderer does not keep
  // a material the component no longer owns.
  flip->SetEnabled(false);
  EXPECT_FALSE(flip->copiedMaterial);
  EXPECT_EQ(renderer->sharedMaterials[0], source);
  flip->SetEnabled(true);
  flip->Setup();
  ASSERT_TRUE(flip->copiedMaterial);
  // The test still holds the old copy, so its address cannot be reused and differing pointers do
  // prove a new material.
  EXPECT_NE(flip->copiedMaterial, copy) << "a new copy";

  // This one is made without a game object, so there is no renderer and no copy for SetSprite to
  // work with.
  FlipAnimMaterial lone;
  lone.texturePropertyName = "_Detail";
  lone.SetSprite(frames[0]);  // no copy: nothing to show on, nothing happens
  EXPECT_FALSE(lone.copiedMaterial);
}

TEST_F(FlipTest, SpriteMapReplacesMappedSpritesInTheSameFrame) {
  auto map = std::make_shared<SpriteMap>();
  SpritePtr substitute = SolidSprite({255, 255, 0, 255}, "substitute");
  // Looking up frame 1 gives frame 2 itself, and as frame 2 has no entry it passes through
  // unchanged.
  map->elements = {{frames[0], substitute}, {frames[1], frames[2]}};
  EXPECT_EQ(map->GetSprite(frames[0]), substitute);
  EXPECT_EQ(map->GetSprite(frames[2]), frames[2]) << "not mapped";
  EXPECT_EQ(map->GetSprite(nullptr), nullptr);
  // By name: another sprite of a mapped name is replaced too.
  EXPECT_EQ(map->GetSprite(SolidSprite({1, 2, 3, 255}, "frame1")), frames[2]);

  GameObject* go = GameObject::Create("Mapped");
  go->transform()->localPosition = {0, 0, 0};
  go->transform()->localScale = {20, 20, 1};
  auto* sr = go->AddComponent<SpriteRenderer>();
  auto* flip = go->AddComponent<FlipAnimSprRenderer>();
  flip->sprRenderer = sr;
  flip->Setup(frames, 0.5f);
  flip->autoUpdate = false;
  auto* mapper = go->AddComponent<SpriteMapper>();
  mapper->sr = sr;
  mapper->map = map;
  // The flip-book sets frame 0 during the frame's updates; the mapper replaces it before drawing.
  struct Driver : Component {
    FlipAnimation* flip;
    void Update() override {
      Time::deltaTime = 0.25f;
      flip->OnUpdate();
    }
  };
  go->AddComponent<Driver>()->flip = flip;
  h->Step();
  EXPECT_EQ(sr->sprite, substitute);
  EXPECT_EQ(At(*Frame(), 0, 0), (Color32{255, 255, 0, 255}));
  // Four more steps make five updates in all, the first that shows sprite 2.
  h->Step(4);  // frame 2 is not mapped
  EXPECT_EQ(sr->sprite, frames[2]);
}

TEST_F(FlipTest, SpriteMapKeepsTheFirstOfRepeatedNames) {
  SpriteMap map;
  SpritePtr first = SolidSprite({1, 1, 1, 255}, "first"), second = SolidSprite({2, 2, 2, 255}, "second");
  // Two different sprites share the name frame0. The entry listed first wins, and the repeat is
  // logged rather than replacing it.
  map.elements = {{frames[0], first}, {SolidSprite({9, 9, 9, 255}, "frame0"), second}};
  EXPECT_EQ(map.GetSprite(frames[0]), first);
  EXPECT_TRUE(h->HasLog("SpriteMap: the sprite frame0 is mapped twice"));
}

}  // namespace
