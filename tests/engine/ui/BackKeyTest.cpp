#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/core/Input.h"
#include "engine/ui/BackKey.h"

using namespace engine;

namespace {

class BackKeyTest : public UiFixture {
 protected:
  // A back button that records its clicks; `closes` is hidden by the click.
  Button* Back(const std::string& name, Transform* parent = nullptr, GameObject* closes = nullptr) {
    GameObject* go = Element(name, {0, 0}, {100, 100}, parent);
    go->AddComponent<Image>();
    auto* b = go->AddComponent<Button>();
    go->AddComponent<BackKey>();
    b->onClick.Connect(go, [this, name, closes] {
      clicks.push_back(name);
      if (closes) closes->SetActive(false);
    });
    return b;
  }
  void PressEscape() {
    Input::FeedKeyDown(KeyCode::Escape);
    h->Step();
  }
  std::vector<std::string> clicks;
};

TEST_F(BackKeyTest, EachPressBacksOutOfTheTopmostThingShown) {
  Back("ScreenBack");
  GameObject* panelCanvas = GameObject::Create("Panels");
  panelCanvas->AddComponent<RectTransform>();
  panelCanvas->AddComponent<Canvas>()->sortingOrder = 5;
  GameObject* panel = Element("Panel", {0, 0}, {600, 600}, panelCanvas->transform());
  Back("PanelClose", panel->transform(), panel);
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
  GameObject* first = Element("First", {0, 0}, {600, 600});
  GameObject* second = Element("Second", {0, 0}, {600, 600});
  second->SetActive(false);
  Back("FirstClose", first->transform(), first);
  Back("SecondClose", second->transform(), second);
  Button* idle = Back("Disabled");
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
  EXPECT_EQ(BackKey::Current(), nullptr);
}

}  // namespace
