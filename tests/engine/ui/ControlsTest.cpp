/*
 * Drives the dropdown, toggle and button through taps and direct setters, then checks the events,
 * captions and tints that follow. The control tests share the UiFixture canvas and step the
 * harness between an action and a check that depends on a frame having run. Signal connections are
 * tested on their own with a separate harness. The last tests look at the geometry: a mesh
 * effect's output is followed to the drawn pixels, and radial fills are checked vertex by vertex.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Dropdown.h"

using namespace engine;

namespace {

using ControlsTest = UiFixture;

Dropdown* MakeDropdown(UiFixture& f, GameObject* go) {
  go->AddComponent<Image>();
  auto* d = go->AddComponent<Dropdown>();
  GameObject* caption = GameObject::Create("Label", go->transform());
  caption->AddComponent<RectTransform>()->sizeDelta = {300, 80};
  d->captionText = caption->AddComponent<Text>();
  // Three options make 0 to 2 the valid indexes, and the tests rely on this order.
  d->AddOptions(std::vector<std::string>{"日本語", "English", "Français"});
  (void)f;
  return d;
}

TEST_F(ControlsTest, DropdownChangeEventFiresWhenTheValueChanges) {
  Dropdown* d = MakeDropdown(*this, Element("Drop", {0, 300}, {400, 100}));
  std::vector<int> changes;
  d->onValueChanged.AddListener([&](int v) { changes.push_back(v); });
  h->Step();
  EXPECT_EQ(d->captionText->text, "日本語");
  d->value(2);
  d->value(2);  // unchanged: no event
  d->SetValueWithoutNotify(1);
  d->value(7);  // clamped to the last option
  // The silent move to 1 is what makes the second event possible: value(7) clamps to 2, which
  // differs from 1 and so notifies again. Without that move the value would already be 2 and
  // nothing would fire.
  EXPECT_EQ(changes, (std::vector<int>{2, 2}));
  EXPECT_EQ(d->value(), 2);
  EXPECT_EQ(d->captionText->text, "Français");
  d->value(0);
  EXPECT_EQ(changes.back(), 0);
  EXPECT_EQ(d->captionText->text, "日本語");
}

TEST_F(ControlsTest, DropdownListChoosesAnOptionOrClosesOnAPressOutside) {
  Dropdown* d = MakeDropdown(*this, Element("Drop", {0, 300}, {400, 100}));
  std::vector<int> changes;
  d->onValueChanged.AddListener([&](int v) { changes.push_back(v); });
  h->Step();
  h->Tap({0, 300, 0});
  ASSERT_TRUE(d->expanded());
  GameObject* item = GameObject::Find("Item 1: English");
  ASSERT_NE(item, nullptr);
  // The control is 100 high and centred at 300, so its lower edge is at 250.
  EXPECT_LT(item->transform()->position().y, 250) << "the list opens below the control";
  h->Tap(item->transform()->position());
  h->Step();
  EXPECT_FALSE(d->expanded());
  EXPECT_EQ(GameObject::Find("Dropdown List"), nullptr);
  EXPECT_EQ(changes, std::vector<int>{1});
  EXPECT_EQ(d->captionText->text, "English");
  // Choosing the option already chosen, or pressing outside, changes nothing.
  h->Tap({0, 300, 0});
  h->Tap(GameObject::Find("Item 1: English")->transform()->position());
  // Opens the list once more, so that the next tap, far from both control and list, is the one
  // that closes it.
  h->Tap({0, 300, 0});
  h->Tap({-400, -800, 0});
  h->Step();
  EXPECT_FALSE(d->expanded());
  EXPECT_EQ(changes, std::vector<int>{1});
}

TEST_F(ControlsTest, ToggleNotifiesOnClicksAndChangesButNotWithoutNotify) {
  Toggle* t = MakeButton<Toggle>("Toggle", {0, 0});
  GameObject* check = Element("Check", {0, 0}, {50, 50}, t->transform());
  t->graphic = check->AddComponent<Image>();
  std::vector<bool> seen;
  t->onValueChanged.AddListener([&](bool on) { seen.push_back(on); });
  h->Step();
  h->Tap({0, 0, 0});
  // The toggle starts on, so the first tap turns it off.
  EXPECT_FALSE(t->isOn());
  EXPECT_FALSE(t->graphic->enabled()) << "the check mark shows the state";
  t->SetIsOnWithoutNotify(true);
  EXPECT_TRUE(t->graphic->enabled());
  t->isOn(true);  // unchanged
  t->isOn(false);
  // Swapping the event out and back, as a "set without event" helper does.
  Signal<bool> empty;
  // The listener sits in `empty` until the second swap, so the change to true in between alters
  // the state but reaches nobody.
  std::swap(t->onValueChanged, empty);
  t->isOn(true);
  std::swap(t->onValueChanged, empty);
  h->Tap({0, 0, 0});
  // The three entries are the first tap, isOn(false) and the last tap, which turns off the state
  // set during the swap. Each change to true was made silently.
  EXPECT_EQ(seen, (std::vector<bool>{false, false, false}));
}

TEST_F(ControlsTest, ButtonTintFollowsItsState) {
  Button* b = MakeButton("B", {0, 0});
  auto* img = b->gameObject()->GetComponent<Image>();
  h->Step();
  EXPECT_EQ(img->transitionTint, b->colors.normalColor);
  // Held down and not tapped, so the button is still pressed when the step updates its tint.
  h->Press({0, 0, 0});
  h->Step();
  EXPECT_EQ(img->transitionTint, b->colors.pressedColor);
  h->Release();
  b->interactable = false;
  h->Step();
  EXPECT_EQ(img->transitionTint, b->colors.disabledColor);
}

TEST(Signals, ConnectionsEndWithTheirOwner) {
  engine::testing::Harness h;
  Signal<int> s;
  int a = 0, b = 0;
  GameObject* owner = GameObject::Create("Owner");
  auto* c = owner->AddComponent<Component>();
  s.Connect(c, [&](int v) { a += v; });
  // Connected without an owner, so it outlasts the destroyed object and ends only through the id
  // returned here.
  int id = s.Connect([&](int v) { b += v; });
  s.Invoke(2);
  Destroy(owner);
  // The step lets the destruction finish before the signal is invoked again.
  h.Step();
  s.Invoke(3);
  EXPECT_EQ(a, 2);
  // b hears both calls, 2 + 3 = 5, while a stops at 2 because its owner was gone before the
  // second.
  EXPECT_EQ(b, 5);
  EXPECT_EQ(s.connectionCount(), 1u);
  s.Disconnect(id);
  s.Invoke(1);
  EXPECT_EQ(b, 5);
  // A handler that connects another runs the new one from the next Invoke.
  int later = 0;
  s.Connect([&](int) { s.Connect([&](int) { ++later; }); });
  s.Invoke(0);
  EXPECT_EQ(later, 0);
  s.Invoke(0);
  // The second Invoke runs the one handler added by the first and adds another, which has not run
  // yet, so the count is 1 and not 2.
  EXPECT_EQ(later, 1);
}

// Rewrites every vertex colour, counting its calls.
struct Recolour : BaseMeshEffect {
  int calls = 0;
  Color32 to{255, 0, 0, 255};
  void ModifyMesh(VertexHelper& vh) override {
    ++calls;
    std::vector<UIVertex> stream;
    // Shared corners are written out once per triangle, so a quad of four vertices comes out as
    // six.
    vh.GetUIVertexStream(stream);
    for (auto& v : stream) v.color = to;
    // The mesh is emptied first so that the recoloured triangles replace the old ones instead of
    // joining them.
    vh.Clear();
    vh.AddUIVertexTriangleStream(stream);
  }
};

TEST_F(ControlsTest, MeshModifierRewritesTheStreamOnEachRebuild) {
  RenderSystem* renderer = &h->renderer();
  renderer->drawEveryFrame = true;
  GameObject* go = Element("Box", {0, 0}, {200, 200});
  auto* img = go->AddComponent<Image>();
  img->color = Color{0, 0, 1, 1};
  auto* fx = go->AddComponent<Recolour>();
  h->Step(3);
  EXPECT_EQ(fx->calls, 1) << "only when the mesh is rebuilt";
  EXPECT_EQ(img->mesh().currentVertCount(), 6) << "the stream has three vertices per triangle";
  // The box is centred on the canvas, so the middle pixel of the 1080 x 1920 picture shows the
  // effect's red in place of the image's own blue.
  EXPECT_EQ(renderer->ReadPixels()->GetPixel(540, 960), (Color32{255, 0, 0, 255}));
  fx->to = {0, 255, 0, 255};
  fx->graphic()->SetVerticesDirty();  // the effect asks for a rebuild
  h->Step();
  EXPECT_EQ(fx->calls, 2);
  EXPECT_EQ(renderer->ReadPixels()->GetPixel(540, 960), (Color32{0, 255, 0, 255}));
  fx->SetEnabled(false);
  h->Step();
  // The count stays at 2 although the colour goes back to blue below: the mesh is rebuilt without
  // the disabled effect.
  EXPECT_EQ(fx->calls, 2);
  EXPECT_EQ(renderer->ReadPixels()->GetPixel(540, 960), (Color32{0, 0, 255, 255}));
  // Text meshes go through the hook as well.
  Text* t = MakeLabel("ABC");
  auto* tfx = t->gameObject()->AddComponent<Recolour>();
  h->Step();
  EXPECT_EQ(tfx->calls, 1);
  for (auto& v : t->mesh().vertices()) EXPECT_EQ(v.color, (Color32{255, 0, 0, 255}));
}

// A radial fill is a fan from the centre to the rectangle's edge: every point stays on or inside
// the rectangle and every texture coordinate within 0..1 (the renderer refuses a picture's
// triangles with a coordinate outside, so a rounding slip would draw nothing at all).
TEST_F(ControlsTest, ARadialFillStaysWithinItsRectangleAndItsPicture) {
  // A square, an uneven and a very flat rectangle at a fractional position give the rounding
  // different proportions to go wrong in.
  for (Vector2 size : {Vector2{120, 120}, Vector2{97, 53}, Vector2{333, 41}}) {
    GameObject* go = Element("Ring", {13.7f, -21.3f}, size);
    auto* img = go->AddComponent<Image>();
    img->type = Image::Type::Filled;
    img->fillMethod = Image::FillMethod::Radial360;
    Rect r = img->rectTransform()->rect();
    for (int origin = 0; origin < 4; ++origin)
      for (bool clockwise : {true, false})
        for (float fill : {0.05f, 0.25f, 0.5f, 0.61f, 0.75f, 0.999f, 1.0f}) {
          SCOPED_TRACE(std::to_string(origin) + (clockwise ? " cw " : " ccw ") + std::to_string(fill));
          img->fillOrigin = origin;
          img->fillClockwise = clockwise;
          img->fillAmount = fill;
          // Marked dirty after the settings change, so that mesh() gives the shape for this
          // combination and not the previous one.
          img->SetVerticesDirty();
          const auto& verts = img->mesh().vertices();
          // At least one triangle must exist, or the loop below would pass without checking a
          // vertex.
          ASSERT_GT(verts.size(), 2u);
          for (const UIVertex& v : verts) {
            // The bounds are exact, with no tolerance, since even a tiny overshoot counts as
            // outside.
            EXPECT_GE(v.uv0.x, 0.0f);
            EXPECT_LE(v.uv0.x, 1.0f);
            EXPECT_GE(v.uv0.y, 0.0f);
            EXPECT_LE(v.uv0.y, 1.0f);
            EXPECT_GE(v.position.x, r.xMin());
            EXPECT_LE(v.position.x, r.xMax());
            EXPECT_GE(v.position.y, r.yMin());
            EXPECT_LE(v.position.y, r.yMax());
          }
        }
    // The ring is removed before the next size is built, so only one exists at a time.
    Destroy(go);
    h->Step();
  }
}

}  // namespace
