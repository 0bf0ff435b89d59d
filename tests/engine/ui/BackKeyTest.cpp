/*
 * Checks which button a press of Escape clicks when several objects carry a BackKey. The tests
 * build buttons through Back, whose click handlers log their names into a shared list, and step
 * the harness so that the objects are shown before a key is fed. PressEscape then runs the key
 * through to a finished click, and the log tells which button was reached.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/core/Input.h"
#include "engine/ui/BackKey.h"

using namespace engine;

namespace {

class BackKeyTest : public UiFixture {
 protected:
  // A back button that records its clicks; `closes` is hidden by the click.
  Button* Back(const std::string& name, Vector2 at, Transform* parent = nullptr, GameObject* closes = nullptr) {
    GameObject* go = Element(name, at, {100, 100}, parent);
    go->AddComponent<Image>();
    auto* b = go->AddComponent<Button>();
    go->AddComponent<BackKey>();
    b->onClick.Connect(go, [this, name, closes] {
      clicks.push_back(name);
      // Hiding the panel takes its button out of the choice, so the next press reaches whatever is
      // left.
      if (closes) closes->SetActive(false);
    });
    return b;
  }
  // The key's frame, then the frame of the tap it makes.
  void PressEscape() {
    Input::FeedKeyDown(KeyCode::Escape);
    h->Step(2);
  }
  std::vector<std::string> clicks;
};

TEST_F(BackKeyTest, EachPressBacksOutOfTheTopmostThingShown) {
  Back("ScreenBack", {0, 0});
  GameObject* panelCanvas = GameObject::Create("Panels");
  panelCanvas->AddComponent<RectTransform>();
  panelCanvas->AddComponent<Canvas>()->sortingOrder = 5;
  GameObject* panel = Element("Panel", {0, 0}, {600, 600}, panelCanvas->transform());
  // Both buttons lie at the same point, so position cannot decide between them, only the order of
  // their canvases.
  Back("PanelClose", {0, 0}, panel->transform(), panel);
  h->Step();
  PressEscape();
  EXPECT_EQ(clicks, std::vector<std::string>{"PanelClose"}) << "the panel's canvas is drawn on top";
  EXPECT_FALSE(panel->activeSelf());
  PressEscape();
  EXPECT_EQ(clicks, (std::vector<std::string>{"PanelClose", "ScreenBack"}));
  h->Step(3);
  EXPECT_EQ(clicks.size(), 2u) << "no press, no click";
}

TEST_F(BackKeyTest, OnOneCanvasTheLastShownWinsAndOnePressClicksOnce) {
  GameObject* first = Element("First", {-300, 0}, {200, 200});
  GameObject* second = Element("Second", {300, 0}, {200, 200});
  // Hidden until the first panel has been up for a step, so that the two are shown in a known
  // order.
  second->SetActive(false);
  Back("FirstClose", {0, 0}, first->transform(), first);
  Back("SecondClose", {0, 0}, second->transform(), second);
  Button* idle = Back("Disabled", {0, 500});
  idle->interactable = false;
  h->Step();
  second->SetActive(true);
  h->Step();
  PressEscape();
  EXPECT_EQ(clicks, std::vector<std::string>{"SecondClose"})
      << "shown last; closing it does not let the same press reach the first";
  PressEscape();
  EXPECT_EQ(clicks, (std::vector<std::string>{"SecondClose", "FirstClose"}));
  PressEscape();
  EXPECT_EQ(clicks.size(), 2u) << "a button that is not interactable is never clicked";
  // The disabled button is still shown here with its BackKey, yet it does not count as a
  // candidate.
  EXPECT_EQ(BackKey::Current(), nullptr);
}

TEST_F(BackKeyTest, ABackdropIsTappedWhereItWasToldSoTheScreenSeesAPressOnNothing) {
  struct Reader : Component {
    std::vector<std::string> presses;
    void Update() override {
      if (!Input::GetMouseButtonDown()) return;
      GameObject* s = EventSystem::current()->currentSelectedGameObject();
      presses.push_back(s ? s->name : "(nothing)");
    }
  };
  auto* reader = GameObject::Create("Reader")->AddComponent<Reader>();
  GameObject* panel = Element("Panel", {0, 0}, {1080, 1920});
  panel->AddComponent<Image>();
  Back("OnTheCard", {0, 0}, panel->transform());
  // The card's button covers 50 units either side of the centre, so a tap at height 900 misses it
  // but still falls on the panel, which reaches up to 960. The panel has an Image and no Button,
  // so the press selects nothing.
  panel->AddComponent<BackKey>()->tapAt = {0, 900};
  h->Step();
  EXPECT_EQ(BackKey::Current()->gameObject(), panel) << "shown last";
  PressEscape();
  EXPECT_EQ(reader->presses, std::vector<std::string>{"(nothing)"});
  EXPECT_TRUE(clicks.empty()) << "the tap lands beside the card's button";
}

}  // namespace
