/*
 * Plays pointer input into a small scene and checks which object is selected and when a button's
 * click runs. Each test builds its controls, steps a frame before the first press, then presses at
 * world positions through the harness. The reader component notes the selection during Update on a
 * press frame, while selected() is read after the step, so both the moment and the lasting result
 * can be checked.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/core/Input.h"

using namespace engine;

namespace {

// Reads the selected object in Update on the frame of a press, as game code does.
struct PressReader : Component {
  // One entry for each Update that sees a press, so comparing the whole vector also shows that no
  // press was seen twice.
  std::vector<std::string> seen;
  void Update() override {
    if (!Input::GetMouseButtonDown()) return;
    GameObject* s = EventSystem::current()->currentSelectedGameObject();
    seen.push_back(s ? s->name : "(none)");
  }
};

// A button that is drawn but never hit: presses reach what lies behind it.
struct IgnoreTouchButton : Button, ICanvasRaycastFilter {
  [[nodiscard]] bool IsRaycastLocationValid(Vector2, const Camera*) const override { return false; }
};

class EventSystemTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    reader = GameObject::Create("Reader")->AddComponent<PressReader>();
  }
  PressReader* reader = nullptr;
};

TEST_F(EventSystemTest, APressSelectsTheButtonBeforeTheFramesUpdates) {
  Button* b = MakeButton("Start_BTN", {100, 200});
  h->Step();
  h->Press({100, 200, 0});
  h->Step();
  EXPECT_EQ(reader->seen, std::vector<std::string>{"Start_BTN"});
  EXPECT_EQ(selected(), b->gameObject());
  EXPECT_TRUE(b->isPointerDown());
  h->Release();
  h->Step();
  EXPECT_EQ(selected(), b->gameObject()) << "the selection stays after the release";
}

TEST_F(EventSystemTest, APressOnNothingClearsTheSelection) {
  MakeButton("A", {0, 0});
  h->Step();
  h->Tap({0, 0, 0});
  ASSERT_NE(selected(), nullptr);
  // Well away from the only button, which sits at the origin. The tap has left A selected, so a
  // null selection here means it was cleared.
  h->Press({400, -800, 0});
  h->Step();
  EXPECT_EQ(selected(), nullptr);
  EXPECT_EQ(reader->seen, (std::vector<std::string>{"A", "(none)"}));
}

TEST_F(EventSystemTest, TheTopmostElementDecides) {
  struct Case {
    const char* what;
    int front;  // 0 a hit-refusing button, 1 a plain image, 2 a button not interactable, 3 a button
    const char* expected;
  };
  const Case cases[] = {
      {"a hit-refusing control lets the press through", 0, "Back"},
      {"a plain image blocks the press", 1, "(none)"},
      {"a control that is not interactable blocks but is not selected", 2, "(none)"},
      {"the later sibling is on top", 3, "Front"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs a new reader: its list starts empty, while a kept one would still hold the
    // earlier cases' names and fail the whole-vector comparison.
    TearDown();
    SetUp();
    // Made first, so it lies under Front, and reaches 150 units each way from the centre: the tap
    // at (10, 10) falls on it whenever Front lets the press through.
    MakeButton("Back", {0, 0}, {300, 300});
    if (c.front == 0) MakeButton<IgnoreTouchButton>("Front", {0, 0});
    if (c.front == 1) Element("Front", {0, 0}, {200, 100})->AddComponent<Image>();
    if (c.front == 2) MakeButton("Front", {0, 0})->interactable = false;
    if (c.front == 3) MakeButton("Front", {0, 0});
    h->Step();
    h->Tap({10, 10, 0});
    EXPECT_EQ(reader->seen, std::vector<std::string>{c.expected});
  }
}

TEST_F(EventSystemTest, AHitRefusingControlIsNeverSelectedEvenAlone) {
  MakeButton<IgnoreTouchButton>("Ignore", {0, 0});
  h->Step();
  h->Tap({0, 0, 0});
  EXPECT_EQ(selected(), nullptr);
}

TEST_F(EventSystemTest, ClickRunsOnReleaseOverTheSameControl) {
  Button* a = MakeButton("A", {-300, 0});
  MakeButton("B", {300, 0});
  int clicks = 0;
  a->onClick.AddListener([&] { ++clicks; });
  h->Step();
  h->Press({-300, 0, 0});
  h->Step();
  EXPECT_EQ(clicks, 0) << "no click on the press";
  h->Release();
  h->Step();
  EXPECT_EQ(clicks, 1);
  // Released over another control, or over nothing: no click.
  h->Press({-300, 0, 0});
  h->Step();
  // The pointer moves onto B with no frame in between, so the release is handled there although A
  // was the control pressed.
  h->Move({300, 0, 0});
  h->Release();
  h->Step();
  h->Press({-300, 0, 0});
  h->Step();
  h->Move({0, 600, 0});
  h->Release();
  h->Step();
  EXPECT_EQ(clicks, 1);
  // A press and release between two frames clicks too.
  Input::FeedPointerDown(engine::testing::Harness::WorldToScreen({-300, 0, 0}));
  Input::FeedPointerUp(engine::testing::Harness::WorldToScreen({-300, 0, 0}));
  // A single frame has to handle both the down and the up; the count goes from 1 to 2.
  h->Step();
  EXPECT_EQ(clicks, 2);
  // A control made non-interactable while held does not click.
  h->Press({-300, 0, 0});
  h->Step();
  // Changed after the press frame, so A was still interactable when pressed and the check falls on
  // the release.
  a->interactable = false;
  h->Release();
  h->Step();
  EXPECT_EQ(clicks, 2);
}

TEST_F(EventSystemTest, ChildLabelsAndHiddenControls) {
  Button* b = MakeButton("Parent", {0, 0}, {400, 200});
  // The caption covers the button's centre and has no Button of its own, so the selection has to
  // come from its parent.
  GameObject* label = Element("Caption", {0, 0}, {300, 100}, b->transform());
  label->AddComponent<Text>()->text = "OK";
  h->Step();
  h->Tap({0, 0, 0});
  EXPECT_EQ(selected(), b->gameObject()) << "a press on a button's label selects the button";
  b->gameObject()->SetActive(false);
  h->Tap({0, 0, 0});
  EXPECT_EQ(selected(), nullptr) << "inactive controls are not hit";
  b->gameObject()->SetActive(true);
  auto* group = canvasObject->AddComponent<CanvasGroup>();
  // The group sits on the canvas object, above the button in the hierarchy, so its flags reach the
  // button while the button's own interactable stays untouched.
  group->blocksRaycasts = false;
  h->Tap({0, 0, 0});
  EXPECT_EQ(selected(), nullptr) << "a group that blocks no raycasts";
  group->blocksRaycasts = true;
  group->interactable = false;
  h->Tap({0, 0, 0});
  EXPECT_EQ(selected(), nullptr) << "a group that is not interactable";
}

TEST_F(EventSystemTest, TheTransformPositionIsWhereTheControlIsHit) {
  // Input scripts tap an object at its transform position in world units.
  GameObject* panel = Element("Panel", {200, -300}, {600, 600});
  GameObject* go = Element("Nested", {50, 60}, {120, 80}, panel->transform());
  go->AddComponent<Image>();
  go->AddComponent<Button>();
  h->Step();
  // The nested offsets add up: 200 + 50 = 250 across and -300 + 60 = -240 up.
  Vector3 p = go->transform()->position();
  EXPECT_FLOAT_EQ(p.x, 250);
  EXPECT_FLOAT_EQ(p.y, -240);
  h->Tap(p);
  EXPECT_EQ(selected(), go);
}

TEST_F(EventSystemTest, CanvasesLaterInSortingOrderAreOnTop) {
  MakeButton("Low", {0, 0});
  GameObject* top = GameObject::Create("TopCanvas");
  top->AddComponent<RectTransform>();
  top->AddComponent<Canvas>()->sortingOrder = 5;
  GameObject* high = GameObject::Create("High", top->transform());
  high->AddComponent<RectTransform>()->sizeDelta = {200, 100};
  high->AddComponent<Image>();
  high->AddComponent<Button>();
  h->Step();
  h->Tap({0, 0, 0});
  EXPECT_EQ(selected(), high);
  // The objects stay as they are and just the order flips, so the same tap now finds Low in front.
  top->GetComponent<Canvas>()->sortingOrder = -5;
  h->Tap({0, 0, 0});
  EXPECT_EQ(selected()->name, "Low");
}

}  // namespace
