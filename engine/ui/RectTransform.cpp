/*
 * Computes rectangles from anchors, pivot and size, and writes the pivot's place into each
 * Transform. Rectangles are not stored: rect() climbs through the parents on each call, so a
 * changed size shows at once, while the Transform follows only when ApplySelf runs. ApplySelf also
 * remembers what it wrote, which is how it notices moves made directly on the Transform.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"

namespace engine {

Rect RectTransform::parentRect() const {
  Transform* p = transform()->parent();
  if (!p) return {};
  auto* rt = p->gameObject()->GetComponent<RectTransform>();
  return rt ? rt->rect() : Rect{};
}

// Example: in a parent 800 wide, anchors 0.25 to 0.75 and sizeDelta.x 20 give w = 420; with pivot
// 0.5, x starts at -210.
Rect RectTransform::rect() const {
  Rect pr = parentRect();
  float w = pr.width * (anchorMax.x - anchorMin.x) + sizeDelta.x;
  float h = pr.height * (anchorMax.y - anchorMin.y) + sizeDelta.y;
  return {-pivot.x * w, -pivot.y * h, w, h};
}

// The point anchoredPosition is measured from: the pivot's fraction of the way between the
// anchors, in the parent's local units.
Vector2 RectTransform::AnchorReference() const {
  Rect pr = parentRect();
  float ax = anchorMin.x + (anchorMax.x - anchorMin.x) * pivot.x;
  float ay = anchorMin.y + (anchorMax.y - anchorMin.y) * pivot.y;
  return {pr.x + pr.width * ax, pr.y + pr.height * ay};
}

Vector2 RectTransform::offsetMin() const {
  return {anchoredPosition.x - sizeDelta.x * pivot.x, anchoredPosition.y - sizeDelta.y * pivot.y};
}

Vector2 RectTransform::offsetMax() const {
  return {anchoredPosition.x + sizeDelta.x * (1 - pivot.x), anchoredPosition.y + sizeDelta.y * (1 - pivot.y)};
}

void RectTransform::SetOffsetMin(Vector2 offset) {
  Vector2 d = offset - offsetMin();
  sizeDelta = sizeDelta - d;
  // The pivot takes the share of the move that leaves offsetMax unchanged. With size 100, pivot
  // 0.5 and position 0, moving the minimum from -50 to -30 gives size 80 and position 10, so the
  // maximum stays 50.
  anchoredPosition = anchoredPosition + Vector2{d.x * (1 - pivot.x), d.y * (1 - pivot.y)};
}

void RectTransform::SetOffsetMax(Vector2 offset) {
  Vector2 d = offset - offsetMax();
  sizeDelta = sizeDelta + d;
  anchoredPosition = anchoredPosition + Vector2{d.x * pivot.x, d.y * pivot.y};
}

// Solves rect() for sizeDelta, which turns negative when the size is below the anchors' span: 500
// over a span of 800 stores -300.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  Rect pr = parentRect();
  if (axis == Axis::Horizontal)
    sizeDelta.x = size - pr.width * (anchorMax.x - anchorMin.x);
  else
    sizeDelta.y = size - pr.height * (anchorMax.y - anchorMin.y);
}

void RectTransform::SetAnchoredPosition(Vector2 position) {
  anchoredPosition = position;
  ApplySelf();
}

void RectTransform::Stretch() {
  anchorMin = {0, 0}, anchorMax = {1, 1};
  sizeDelta = {0, 0};
  anchoredPosition = {0, 0};
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
  Rect r = rect();
  corners[0] = transform()->TransformPoint({r.xMin(), r.yMin(), 0});
  corners[1] = transform()->TransformPoint({r.xMin(), r.yMax(), 0});
  corners[2] = transform()->TransformPoint({r.xMax(), r.yMax(), 0});
  corners[3] = transform()->TransformPoint({r.xMax(), r.yMin(), 0});
}

bool RectTransform::ContainsWorldPoint(Vector2 world) const {
  Vector3 local = transform()->InverseTransformPoint({world.x, world.y, transform()->position().z});
  return rect().Contains({local.x, local.y});
}

void RectTransform::ApplySelf() {
  Transform* t = transform();
  Vector3 lp = t->localPosition;
  // A move counts only if anchoredPosition is unchanged since the last layout; when both changed,
  // anchoredPosition wins. Without applied_, the first layout could mistake the Transform's
  // initial position for a move. Example: reference 100 and position 20 wrote 120; a Transform now
  // at 150 makes the position 50.
  if (applied_ && anchoredPosition == lastAnchoredPosition_ && (lp.x != lastWritten_.x || lp.y != lastWritten_.y)) {
    // Game code moved the transform: keep the move.
    Vector2 ref = AnchorReference();
    anchoredPosition = {lp.x - ref.x, lp.y - ref.y};
  }
  Vector2 ref = AnchorReference();
  Vector2 pos = ref + anchoredPosition;
  t->localPosition.x = pos.x;
  t->localPosition.y = pos.y;
  lastWritten_ = pos;
  lastAnchoredPosition_ = anchoredPosition;
  applied_ = true;
}

namespace {
// Recurses together with Apply: an element lays itself out and then its children, while an object
// without a RectTransform is passed through to reach elements below it. A pending destroy skips
// the whole subtree.
void ApplyTree(Transform* t) {
  GameObject* go = t->gameObject();
  if (go->destroyPending()) return;
  if (auto* c = go->GetComponent<Canvas>(); c && c->renderMode != RenderMode::WorldSpace && c->isRootCanvas())
    c->FitToScreen();
  if (auto* rt = go->GetComponent<RectTransform>())
    rt->Apply();
  else
    for (Transform* child : t->children()) ApplyTree(child);
}
}  // namespace

void RectTransform::Apply() {
  ApplySelf();
  for (Transform* child : transform()->children()) ApplyTree(child);
}

void RectTransform::ApplyAll() {
  Engine* e = Engine::Current();
  if (!e) return;
  // Roots are gathered first and resolved again at their turn, so one that is gone by then is
  // skipped.
  std::vector<Ref<Transform>> roots;
  for (auto& o : e->objects())
    if (!o->transform()->parent() && !o->destroyPending()) roots.emplace_back(o->transform());
  for (auto& r : roots)
    if (Transform* t = r.get()) ApplyTree(t);
}

void RectTransform::Awake() {
  // Parents first, so that the rectangle this one anchors in is in place.
  std::vector<RectTransform*> chain;
  for (Transform* p = transform()->parent(); p; p = p->parent())
    if (auto* rt = p->gameObject()->GetComponent<RectTransform>()) chain.push_back(rt);
  // The chain was collected from the nearest parent outwards, so it is walked backwards.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->ApplySelf();
  if (auto* c = gameObject()->GetComponent<Canvas>(); c && c->renderMode != RenderMode::WorldSpace && c->isRootCanvas())
    c->FitToScreen();
  ApplySelf();
}

}  // namespace engine
