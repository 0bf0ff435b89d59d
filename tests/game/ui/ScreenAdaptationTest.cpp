// Cameras adapted to the screen's shape, the monotone pass, two-state buttons, toggles set
// silently, touches and density.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Selectable.h"
#include "ui/CameraLetterbox.h"
#include "ui/ScreenUtils.h"
#include "ui/ToggleButton.h"

using namespace engine;

namespace {

// Runs the screen-dependent UI components in a headless engine and checks the values they set and
// the pixels they draw. The camera components take their shape from the Screen globals as they are
// added, so a case sets Screen::width and height before AddComponent. The toggle tests record
// notifications in a vector to tell silent writes from clicks, and the touch test feeds pointer
// input in and steps the engine before it reads the result. UiTest::TearDown resets the Screen
// globals between fixture tests.
class ScreenTest : public UiTest {};

// Expected viewports follow from the ratio 1136 / 640 = 1.775. On 1080 x 2340 the ratio is 2.167,
// so the height is 1.775 / 2.167 = 0.819, given as 0.82, and the rest is split into bars of 0.09.
// On 1536 x 2048 it is 1.333, so the width is 1.333 / 1.775 = 0.751, given as 0.75.
TEST_F(ScreenTest, AspectComponentBoxesTheCameraToTheDesignShape) {
  struct Case {
    int width, height;
    Rect viewport;
  } cases[] = {
      {1080, 1920, {0, 0, 1, 1}},             // 16:9 against 1136:640: h = 0.9984 rounds to 1
      {1536, 2048, {0.12f, 0, 0.75f, 1}},     // a 4:3 tablet: bars left and right
      {1080, 2340, {0, 0.09f, 1, 0.82f}},     // a tall phone: bars at the top and bottom
      {640, 1136, {0.2f, 0.3f, 0.4f, 0.5f}},  // the design shape: the viewport is left alone
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    Screen::width = c.width, Screen::height = c.height;
    GameObject* go = GameObject::Create("AspectCamera");
    auto* cam = go->AddComponent<Camera>();
    // An odd starting viewport shows the difference between a component that leaves it alone (the
    // last case) and one that resets it to the full screen (the first).
    cam->rect = {0.2f, 0.3f, 0.4f, 0.5f};
    go->AddComponent<CameraAspectComponents>();
    EXPECT_FLOAT_EQ(cam->rect.x, c.viewport.x);
    EXPECT_FLOAT_EQ(cam->rect.y, c.viewport.y);
    EXPECT_FLOAT_EQ(cam->rect.width, c.viewport.width);
    EXPECT_FLOAT_EQ(cam->rect.height, c.viewport.height);
    // The viewport is checked before this step, so it has to be set while the component is added;
    // only the removal may wait for a frame.
    h->Step();
    EXPECT_EQ(go->GetComponent<CameraAspectComponents>(), nullptr) << "removes itself in every case";
    Destroy(go);
    h->Step();
  }
  // Both inputs are exact in binary, so they are true ties: 12.5 goes down to 12 and 37.5 goes up
  // to 38. Rounding halves up would give 0.13 for the first.
  EXPECT_FLOAT_EQ(CameraAspectComponents::RoundTo2(0.125f), 0.12f) << "midpoints go to the even neighbour";
  EXPECT_FLOAT_EQ(CameraAspectComponents::RoundTo2(0.375f), 0.38f);
}

TEST(CameraAspectDrawn, BarsAreBlack) {
  engine::testing::Harness h;
  auto tablet = RenderSystem::CreateOffscreen(1536, 2048);
  // The tablet goes in before the camera component is added, because the expected viewport is the
  // one for 1536 x 2048.
  tablet->Install(h.engine());
  GameObject* go = GameObject::Create("Main Camera");
  go->tag = "MainCamera";
  auto* cam = go->AddComponent<Camera>();
  cam->backgroundColor = Color::white();
  go->AddComponent<CameraAspectComponents>();
  auto px = tablet->ReadPixels();
  // The world view is 1152 pixels wide from x = 192; the viewport keeps 0.12 to 0.87 of it.
  EXPECT_EQ(px->GetPixel(768, 1024), (Color32{255, 255, 255, 255}));
  // The viewport spans 192 + 0.12 * 1152 = 330 to 192 + 0.87 * 1152 = 1194. So 250 and 1300 fall
  // in the bars within the world view, and 100 lies left of the world view altogether.
  EXPECT_EQ(px->GetPixel(250, 1024), (Color32{0, 0, 0, 255})) << "bar inside the world view";
  EXPECT_EQ(px->GetPixel(1300, 1024), (Color32{0, 0, 0, 255}));
  EXPECT_EQ(px->GetPixel(100, 1024), (Color32{0, 0, 0, 255}));
  EXPECT_EQ(cam->rect, (Rect{0.12f, 0, 0.75f, 1})) << "the clear before drawing keeps the viewport";
  tablet.reset();
  // This test has no UiTest fixture to reset the screen globals, so it does so itself.
  Screen::Reset();
}

// The orthographic size is half the visible height. At 1080 x 2340 a size of 693.33 gives a height
// of 1386.67, and 1386.67 * 1080 / 2340 = 640 units across.
TEST_F(ScreenTest, AspectComponent2WidensNarrowScreens) {
  struct Case {
    int width, height;
    float size;
    float alpha;
  } cases[] = {
      {1080, 2340, 2340.0f / 1080.0f * 640 * 0.5f, 0.1f},  // narrower than 9:16: 640 units across
      {1080, 1920, 5, 1},                                  // exactly 9:16
      {1536, 2048, 5, 1},                                  // wider
  };
  for (auto& c : cases) {
    Screen::width = c.width, Screen::height = c.height;
    GameObject* go = GameObject::Create("OrthoCamera");
    auto* cam = go->AddComponent<Camera>();
    go->AddComponent<CameraAspectComponents2>();
    EXPECT_FLOAT_EQ(cam->orthographicSize, c.size) << c.width << "x" << c.height;
    EXPECT_FLOAT_EQ(cam->backgroundColor.a, c.alpha);
  }
  // The table uses a formula for the size; this pins its value as a plain number.
  EXPECT_NEAR(2340.0f / 1080.0f * 640 * 0.5f, 693.33f, 0.01f);
}

// Pure red turns into a grey of 76, about 0.3 of 255. The tint then scales each channel: 76 * 1,
// 76 * 0.5 = 38 and 76 * 0.
TEST_F(ScreenTest, PostEffectTurnsTheWorldMonotoneUnderTheUi) {
  struct Case {
    const char* name;
    bool material;
    Color tint;
    Color32 world;
  } cases[] = {
      {"no material: unchanged", false, Color::white(), {255, 0, 0, 255}},
      {"grey", true, Color::white(), {76, 76, 76, 255}},
      {"tinted", true, Color{1, 0.5f, 0, 1}, {76, 38, 0, 255}},
  };
  GameObject* red = GameObject::Create("Red");
  // The 8-unit sprite becomes 320 units wide, reaching x = 160, while the blue image starts at x =
  // 250, so the two sampled points never overlap.
  red->transform()->localScale = {40, 40, 1};
  red->AddComponent<SpriteRenderer>()->sprite = SolidSprite({255, 0, 0, 255}, "red");
  MakeImage("Blue", {300, 0}, {100, 100}, Color{0, 0, 1, 1});
  auto* effect = cameraObject->AddComponent<PostEffect>();
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    effect->monoTone = c.material ? std::make_shared<Material>() : nullptr;
    if (effect->monoTone) effect->monoTone->color = c.tint;
    auto px = Frame();
    EXPECT_EQ(At(*px, 0, 0), c.world);
    EXPECT_EQ(At(*px, 300, 0), (Color32{0, 0, 255, 255})) << "canvases draw over the pass";
  }
  // The last case's material is still set, so the plain red comes from disabling the component
  // alone.
  effect->SetEnabled(false);
  EXPECT_EQ(At(*Frame(), 0, 0), (Color32{255, 0, 0, 255}));
}

class ToggleTest : public UiTest {
 protected:
  // A button with an "on" and an "off" picture inside it.
  ToggleButton* MakeToggle(bool withOff = true) {
    // Awake waits for EndBuild, so the toggle starts with its pictures and listener already in
    // place.
    h->engine().BeginBuild();
    Image* background = MakeImage("Switch", {0, 0}, {300, 120}, Color::white());
    auto* button = background->gameObject()->AddComponent<Button>();
    // Both pictures cover the same spot in different colours, so the centre pixel tells which one
    // is active.
    on = MakeImage("On", {0, 0}, {100, 100}, Color{0, 1, 0, 1}, background->transform());
    off = MakeImage("Off", {0, 0}, {100, 100}, Color{1, 0, 0, 1}, background->transform());
    button->targetGraphic = withOff ? static_cast<Graphic*>(background) : off;
    auto* toggle = background->gameObject()->AddComponent<ToggleButton>();
    toggle->onGraphic = on;
    if (withOff) toggle->offGraphic = off;
    // Added before EndBuild, so a notification raised during initialisation would be recorded too.
    toggle->onValueChanged.AddListener([this](bool v) { events.push_back(v); });
    h->engine().EndBuild();
    return toggle;
  }
  Image* on = nullptr;
  Image* off = nullptr;
  std::vector<bool> events;
};

TEST_F(ToggleTest, WritingShowsTheStateQuietlyAndClicksNotify) {
  ToggleButton* t = MakeToggle();
  EXPECT_TRUE(t->isInit);
  EXPECT_TRUE(h->HasLog("ToggleButton: Switch"));
  EXPECT_FALSE(t->isOn());
  EXPECT_TRUE(off->gameObject()->activeSelf());
  EXPECT_FALSE(on->gameObject()->activeSelf());
  // The button's target graphic was the background; it now follows the visible picture, so
  // transitions tint what the player sees.
  EXPECT_EQ(t->button->targetGraphic.get(), off);

  t->isOn(true);
  EXPECT_TRUE(on->gameObject()->activeSelf());
  EXPECT_FALSE(off->gameObject()->activeSelf());
  EXPECT_EQ(t->button->targetGraphic.get(), on);
  EXPECT_TRUE(events.empty()) << "writing does not notify";

  // The toggle was just written on, so three taps give off, on, off.
  h->Tap({0, 0, 0});
  h->Tap({0, 0, 0});
  h->Tap({0, 0, 0});
  EXPECT_EQ(events, (std::vector<bool>{false, true, false})) << "once per click, with the new state";
  EXPECT_FALSE(t->isOn());
  EXPECT_TRUE(off->gameObject()->activeSelf());
  Color32 shown = At(*Frame(), 0, 0);  // tinted a little by the selected button's transition
  EXPECT_GT(shown.r, 240) << "the off picture shows";
  EXPECT_EQ(shown.g, 0);
}

TEST_F(ToggleTest, OffPictureDefaultsToTheButtonsTargetGraphic) {
  ToggleButton* t = MakeToggle(false);
  EXPECT_EQ(t->offGraphic.get(), off);
  h->Tap({0, 0, 0});
  EXPECT_EQ(events, (std::vector<bool>{true}));
  EXPECT_FALSE(off->gameObject()->activeSelf());
  Color32 shown = At(*Frame(), 0, 0);
  EXPECT_GT(shown.g, 240) << "the on picture shows";
  EXPECT_EQ(shown.r, 0);
}

TEST_F(ToggleTest, FirstReadInitialisesBeforeAwake) {
  h->engine().BeginBuild();
  Image* background = MakeImage("Early", {0, 0}, {300, 120}, Color::white());
  background->gameObject()->AddComponent<Button>();
  auto* t = background->gameObject()->AddComponent<ToggleButton>();
  // This read comes inside the build, before Awake, and has to set the toggle up by itself.
  EXPECT_FALSE(t->isOn());
  EXPECT_TRUE(t->isInit);
  EXPECT_TRUE(t->button);
  h->engine().EndBuild();
  // Awake has run by now as well. A second click handler would flip the state twice on one tap and
  // leave it off.
  h->Tap({0, 0, 0});
  EXPECT_TRUE(t->isOn()) << "one click handler, registered once";
}

TEST_F(ToggleTest, SetOnWithoutEventKeepsListenersQuiet) {
  GameObject* go = Element("Check", {0, 0}, {120, 120});
  go->AddComponent<Image>();
  Image* mark = MakeImage("Mark", {0, 0}, {80, 80}, Color{0, 0, 1, 1}, go->transform());
  auto* toggle = go->AddComponent<Toggle>();
  toggle->graphic = mark;
  toggle->onValueChanged.AddListener([this](bool v) { events.push_back(v); });
  ASSERT_TRUE(toggle->isOn());
  ToggleExtensions::SetOnWithoutEvent(toggle, false);
  EXPECT_FALSE(toggle->isOn());
  EXPECT_FALSE(mark->enabled()) << "the visible state changed";
  EXPECT_TRUE(events.empty());
  // The empty event is shared, so a listener left on it could be called for another toggle.
  EXPECT_EQ(ToggleExtensions::emptyToggleEvent.connectionCount(), 0u);
  // Unlike ToggleButton, writing isOn on a Toggle notifies: the write gives true, the tap gives
  // false.
  toggle->isOn(true);
  h->Tap({0, 0, 0});
  EXPECT_EQ(events, (std::vector<bool>{true, false})) << "later changes notify again";
  // A null toggle must be accepted; reaching the end without a crash is the check.
  ToggleExtensions::SetOnWithoutEvent(nullptr, true);
}

TEST_F(ScreenTest, TouchesAndDensity) {
  EXPECT_EQ(TouchUtils::touchCount(), 0);
  EXPECT_EQ(TouchUtils::GetTouch(0).phase, TouchPhase::Canceled);
  EXPECT_TRUE(h->HasLog("TouchUtils: no touch at index 0"));
  // World positions are offsets from the middle of the 1080 x 1920 frame, so the origin is pixel
  // (540, 960) and x = 100 is pixel 640.
  h->Press({0, 0, 0});
  h->Step();
  ASSERT_EQ(TouchUtils::touchCount(), 1);
  Touch t = TouchUtils::GetTouch(0);
  EXPECT_EQ(t.phase, TouchPhase::Began);
  EXPECT_EQ(t.position, (Vector2{540, 960}));
  h->Move({100, 0, 0});
  h->Step();
  EXPECT_EQ(TouchUtils::GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(TouchUtils::GetTouch(0).position, (Vector2{640, 960}));
  // With one touch down, index 1 is out of range and gives a Canceled touch, as index 0 did with
  // none.
  EXPECT_EQ(TouchUtils::GetTouch(1).phase, TouchPhase::Canceled);
  h->Release();
  h->Step();
  EXPECT_EQ(TouchUtils::touchCount(), 0);
  Screen::dpi = 440;
  EXPECT_FLOAT_EQ(ScreenUtils::dpi(), 440);
  Screen::dpi = 96;
}

}  // namespace
