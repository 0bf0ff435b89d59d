/*
 * Checks how RectTransform fields turn into world positions and sizes, and that taps land where
 * elements end up. The canvas is 1080 by 1920 units centred on the origin, so its edges lie at 540
 * and 960 units. Changed fields take effect through Apply() or at the next frame's layout, so a
 * test does one or the other before reading positions.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"

using namespace engine;

namespace {

using LayoutTest = UiFixture;

TEST_F(LayoutTest, CanvasUnitsAreWorldUnits) {
  auto* rt = canvasObject->GetComponent<RectTransform>();
  EXPECT_EQ(rt->rect(), (Rect{-540, -960, 1080, 1920}));
  EXPECT_EQ(canvasObject->transform()->position(), (Vector3{0, 0, 0}));
  GameObject* go = Element("E", {100, 200}, {50, 50});
  h->Step();  // fields set after AddComponent apply at the next layout
  EXPECT_EQ(go->transform()->position(), (Vector3{100, 200, 0}));
}

TEST_F(LayoutTest, AnchorsPivotAndOffsets) {
  struct Case {
    Vector2 anchorMin, anchorMax, pivot, anchored, sizeDelta;
    Vector3 position;
    Vector2 size;
  };
  // The position is the pivot's: anchor point plus anchored offset. The size is the span between
  // the anchors plus sizeDelta. For the top bar the anchors span 1080 by 0, giving 1080 by 200,
  // and its top edge is at 960 - 100 = 860.
  const Case cases[] = {
      {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {-530, -940, 0}, {100, 50}},    // bottom-left corner
      {{1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}, {530, 940, 0}, {100, 50}},    // top-right corner
      {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -80}, {0, 0, 0}, {1040, 1840}},  // stretched with margins
      {{0, 1}, {1, 1}, {0.5f, 1}, {0, -100}, {0, 200}, {0, 860, 0}, {1080, 200}},   // a top bar
  };
  for (const Case& c : cases) {
    GameObject* go = Element("E", {0, 0}, {0, 0});
    auto* rt = go->GetComponent<RectTransform>();
    rt->anchorMin = c.anchorMin, rt->anchorMax = c.anchorMax, rt->pivot = c.pivot;
    rt->anchoredPosition = c.anchored, rt->sizeDelta = c.sizeDelta;
    rt->Apply();
    EXPECT_EQ(go->transform()->position(), c.position);
    EXPECT_EQ(rt->size(), c.size);
  }
  GameObject* go = Element("Offsets", {0, 0}, {0, 0});
  auto* rt = go->GetComponent<RectTransform>();
  rt->Stretch();
  // The offsets are measured from the parent's lower-left and upper-right corners, so the margins
  // come off the canvas size: 1080 - 20 - 40 = 1020 and 1920 - 30 - 50 = 1840.
  rt->SetOffsetMin({20, 30});
  rt->SetOffsetMax({-40, -50});
  rt->Apply();
  EXPECT_EQ(rt->size(), (Vector2{1020, 1840}));
  EXPECT_EQ(rt->offsetMin(), (Vector2{20, 30}));
  EXPECT_EQ(rt->offsetMax(), (Vector2{-40, -50}));
}

TEST_F(LayoutTest, MovingTheTransformMovesTheElement) {
  GameObject* go = Element("Tap", {0, 0}, {100, 100});
  go->AddComponent<Image>();
  go->AddComponent<Button>();
  h->Step();
  go->transform()->localPosition = {300, -200, 0};  // game code moves it directly
  h->Step();
  EXPECT_EQ(go->GetComponent<RectTransform>()->anchoredPosition, (Vector2{300, -200}));
  EXPECT_EQ(go->transform()->position(), (Vector3{300, -200, 0}));
  h->Tap({300, -200, 0});
  EXPECT_EQ(selected(), go);
  // The other direction: now the field is what changed since the last layout, so it moves the
  // transform instead of being overwritten by it.
  go->GetComponent<RectTransform>()->anchoredPosition = {-100, 0};
  h->Step();
  EXPECT_EQ(go->transform()->position(), (Vector3{-100, 0, 0}));
}

TEST_F(LayoutTest, ScaledAndRotatedElementsAreHitWhereTheyAreDrawn) {
  GameObject* go = Element("Rot", {0, 0}, {400, 40});
  // Turned by 90 degrees, the 400 by 40 box reaches 200 units up and down but 20 to each side, so
  // (0, 150) hits and (150, 0) misses.
  go->transform()->localEulerAngles = {0, 0, 90};
  go->AddComponent<Image>();
  go->AddComponent<Button>();
  h->Step();
  h->Tap({0, 150, 0});
  EXPECT_EQ(selected(), go) << "rotated upright, it reaches 200 units up";
  h->Tap({150, 0, 0});
  EXPECT_EQ(selected(), nullptr);
  go->transform()->localEulerAngles = {};
  go->transform()->localScale = {0.5f, 0.5f, 1};
  h->Tap({150, 0, 0});
  EXPECT_EQ(selected(), nullptr) << "half the width: 100 units each side";
  h->Tap({90, 0, 0});
  EXPECT_EQ(selected(), go);
}

}  // namespace
