/*
 * Decides which canvases draw on their own and in what order, and combines the CanvasGroup
 * settings found above an object. SortedCanvases rests on drawingCanvas, which rests on
 * isRootCanvas, and the event system's hit test walks the result. Nothing is cached: the parents
 * are climbed again on each call, so enabling or moving a canvas or group counts at once.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// A disabled canvas above does not count, so switching off a parent canvas makes its nested canvas
// a root.
bool Canvas::isRootCanvas() const {
  for (Transform* p = transform()->parent(); p; p = p->parent())
    if (auto* c = p->gameObject()->GetComponent<Canvas>(); c && c->enabled()) return false;
  return true;
}

// Climbs to the nearest enabled canvas above and asks it in turn, until one overrides sorting or
// is a root.
Canvas* Canvas::drawingCanvas() {
  if (overrideSorting || isRootCanvas()) return this;
  for (Transform* p = transform()->parent(); p; p = p->parent())
    if (auto* c = p->gameObject()->GetComponent<Canvas>(); c && c->enabled()) return c->drawingCanvas();
  return this;
}

std::vector<Canvas*> Canvas::SortedCanvases() {
  std::vector<Canvas*> out;
  for (Canvas* c : FindObjectsOfType<Canvas>())
    if (c->enabled() && c->drawingCanvas() == c) out.push_back(c);
  // The sort must be stable: canvases with equal sortingOrder keep the order in which they were
  // found.
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return out;
}

void Canvas::FitToScreen() {
  auto* rt = gameObject()->GetComponent<RectTransform>();
  if (!rt) return;
  rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
  rt->pivot = {0.5f, 0.5f};
  rt->sizeDelta = {WorldView::kWorldWidth, WorldView::kWorldHeight};
  Transform* t = transform();
  t->localEulerAngles = {};
  Vector3 world = t->position();
  if (world.x != 0 || world.y != 0) t->SetPosition({0, 0, world.z});
  Vector2 ref = rt->AnchorReference();
  // The anchored position is counted from the anchor reference: local (0, 0) with a reference of
  // (100, 50) gives (-100, -50).
  rt->anchoredPosition = {t->localPosition.x - ref.x, t->localPosition.y - ref.y};
  rt->ApplySelf();
}

void Canvas::Awake() {
  // FitToScreen does nothing without a RectTransform, so it is added first.
  if (!gameObject()->GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
  if (renderMode != RenderMode::WorldSpace && isRootCanvas()) FitToScreen();
  EventSystem::Ensure();
}

namespace {
// Visits the enabled groups from the object up to the top of its tree. A null object visits none,
// which leaves the callers' defaults: alpha 1, interactable, blocking.
template <class Fn>
void ForGroups(const GameObject* object, Fn fn) {
  for (const GameObject* o = object; o; o = o->transform()->parent() ? o->transform()->parent()->gameObject() : nullptr)
    for (auto* g : o->GetComponents<CanvasGroup>())
      if (g->enabled()) fn(*g);
}
}  // namespace

float CanvasGroup::AlphaAt(const GameObject* object) {
  float a = 1;
  ForGroups(object, [&](const CanvasGroup& g) { a *= g.alpha; });
  return a;
}

// One group that is off decides the result; a group further down cannot switch it on again.
bool CanvasGroup::InteractableAt(const GameObject* object) {
  bool on = true;
  ForGroups(object, [&](const CanvasGroup& g) { on = on && g.interactable; });
  return on;
}

bool CanvasGroup::BlocksRaycastsAt(const GameObject* object) {
  bool on = true;
  ForGroups(object, [&](const CanvasGroup& g) { on = on && g.blocksRaycasts; });
  return on;
}

}  // namespace engine
