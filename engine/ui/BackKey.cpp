#include "engine/ui/BackKey.h"

#include <algorithm>
#include <vector>

#include "engine/core/Camera.h"
#include "engine/core/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"

namespace engine {
namespace {
std::vector<BackKey*>& Shown() {
  static std::vector<BackKey*> list;
  return list;
}
long long& ShowCount() {
  static long long n = 0;
  return n;
}
// The sorting order of the outermost canvas the object draws on.
int DrawOrder(const GameObject* go) {
  int order = 0;
  for (const Transform* t = go->transform(); t; t = t->parent())
    if (auto* c = t->gameObject()->GetComponent<Canvas>()) order = c->sortingOrder;
  return order;
}
}  // namespace

void BackKey::OnEnable() {
  shownAt_ = ++ShowCount();
  Shown().push_back(this);
}

void BackKey::OnDisable() { std::erase(Shown(), this); }

BackKey* BackKey::Current() {
  BackKey* best = nullptr;
  int bestOrder = 0;
  for (BackKey* k : Shown()) {
    if (!k->enabled() || !k->gameObject()->activeInHierarchy()) continue;
    if (auto* control = k->gameObject()->GetComponent<Selectable>(); control && !control->IsInteractable()) continue;
    int order = DrawOrder(k->gameObject());
    if (!best || order > bestOrder || (order == bestOrder && k->shownAt_ > best->shownAt_)) best = k, bestOrder = order;
  }
  return best;
}

void BackKey::Update() {
  // Whichever shown key updates first answers the press for all of them.
  if (!Input::GetKeyDown(KeyCode::Escape)) return;
  BackKey* target = Current();
  if (!target || !Input::UseKeyDown(KeyCode::Escape)) return;
  Vector3 world = target->transform()->TransformPoint({target->tapAt.x, target->tapAt.y, 0});
  Vector3 screen = Camera::MainWorldToScreen(world);
  // A press and its release before the next frame: a tap in that frame.
  Input::FeedPointerDown({screen.x, screen.y});
  Input::FeedPointerUp({screen.x, screen.y});
}

}  // namespace engine
