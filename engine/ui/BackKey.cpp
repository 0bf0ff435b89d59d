#include "engine/ui/BackKey.h"

#include <algorithm>
#include <vector>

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

Button* BackKey::Current() {
  Button* best = nullptr;
  int bestOrder = 0;
  long long bestShown = 0;
  for (BackKey* k : Shown()) {
    if (!k->enabled() || !k->gameObject()->activeInHierarchy()) continue;
    auto* b = k->gameObject()->GetComponent<Button>();
    if (!b || !b->IsInteractable()) continue;
    int order = DrawOrder(k->gameObject());
    if (!best || order > bestOrder || (order == bestOrder && k->shownAt_ > bestShown))
      best = b, bestOrder = order, bestShown = k->shownAt_;
  }
  return best;
}

void BackKey::Update() {
  // Whichever shown key updates first answers the press for all of them.
  if (!Input::GetKeyDown(KeyCode::Escape)) return;
  Button* b = Current();
  if (b && Input::UseKeyDown(KeyCode::Escape)) b->OnPointerClick();
}

}  // namespace engine
