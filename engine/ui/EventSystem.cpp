/*
 * Turns the pointer's press and release into selection and click calls on controls. A hook in the
 * Input phase looks up the current system and runs its Process, which applies layout, gathers hits
 * through RaycastAll and climbs from the topmost hit to a control. The pressed control is
 * remembered between frames so that the release can be matched to it. The list of enabled systems
 * is shared by all instances, and the newest active entry is the one in use.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace engine {
namespace {
// Kept in order of enabling, newest last. Entries can go empty when a system is destroyed, so
// users of the list prune them.
std::vector<Ref<EventSystem>>& enabledSystems() {
  static std::vector<Ref<EventSystem>> list;
  return list;
}

// Skips disabled components but returns a control that is not interactable. A press on a
// greyed-out button therefore stops there and does not reach a control further up.
Selectable* HandlerOf(GameObject* go) {
  for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
    for (auto* s : t->gameObject()->GetComponents<Selectable>())
      if (s->enabled()) return s;
  return nullptr;
}

// Adds a parent before its children and earlier siblings before later ones, so the output runs
// from back to front. `blocks` is passed by value: a group that turns it off affects its own
// subtree and not its siblings.
void Collect(Transform* t, Canvas* drawing, bool blocks, std::vector<Graphic*>& out) {
  GameObject* go = t->gameObject();
  if (!go->activeSelf() || go->destroyPending()) return;
  // A nested canvas that draws on its own is left out here because RaycastAll visits it
  // separately; otherwise its elements would be listed twice.
  if (auto* own = go->GetComponent<Canvas>(); own && own != drawing && own->enabled() && own->drawingCanvas() == own)
    return;
  for (auto* g : go->GetComponents<CanvasGroup>())
    if (g->enabled() && !g->blocksRaycasts) blocks = false;
  if (blocks)
    for (auto* g : go->GetComponents<Graphic>())
      if (g->enabled() && g->raycastTarget) out.push_back(g);
  for (Transform* child : t->children()) Collect(child, drawing, blocks, out);
}
}  // namespace

EventSystem* EventSystem::current() {
  auto& list = enabledSystems();
  std::erase_if(list, [](const Ref<EventSystem>& r) { return !r; });
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if ((*it)->isActiveAndEnabled()) return it->get();
  return nullptr;
}

// Returns null when there is no engine to attach to.
EventSystem* EventSystem::Ensure() {
  if (EventSystem* es = current()) return es;
  if (!Engine::Current()) return nullptr;
  GameObject* go = GameObject::Create("EventSystem");
  auto* es = go->AddComponent<EventSystem>();
  DontDestroyOnLoad(go);
  // Inside a scene build the component wakes at the end of the build; be current at once.
  auto& list = enabledSystems();
  // OnEnable may already have added it, and a second entry is not wanted.
  if (std::find(list.begin(), list.end(), Ref<EventSystem>(es)) == list.end()) list.emplace_back(es);
  // The hook asks for current() on each run instead of capturing this system, so it keeps working
  // after another one takes over.
  Engine::Current()->SetHook(Phase::Input, "ui.events", [] {
    if (EventSystem* s = current()) s->Process();
  });
  return es;
}

void EventSystem::OnEnable() {
  auto& list = enabledSystems();
  // Dropping an older entry first, including one made by Ensure, moves a system enabled again to
  // the newest place.
  std::erase_if(list, [this](const Ref<EventSystem>& r) { return !r || r.get() == this; });
  list.emplace_back(this);
  if (Engine* e = Engine::Current())
    e->SetHook(Phase::Input, "ui.events", [] {
      if (EventSystem* s = current()) s->Process();
    });
}

void EventSystem::OnDisable() {
  std::erase_if(enabledSystems(), [this](const Ref<EventSystem>& r) { return !r || r.get() == this; });
}

void EventSystem::SetSelectedGameObject(GameObject* object) {
  GameObject* old = selected_.get();
  if (old == object) return;
  // Stored before the callbacks, so OnDeselect and OnSelect handlers already see the new
  // selection.
  selected_ = object;
  if (old)
    for (auto* s : old->GetComponents<Selectable>()) s->OnDeselect();
  if (object)
    for (auto* s : object->GetComponents<Selectable>()) s->OnSelect();
}

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 screenPoint) const {
  std::vector<RaycastResult> hits;
  Camera* cam = Camera::main();
  for (Canvas* c : Canvas::SortedCanvases()) {
    std::vector<Graphic*> graphics;
    // Collect sees groups from the canvas downwards, so those above a nested canvas are checked
    // here. A canvas without a parent passes null and starts as blocking.
    bool blocks =
        CanvasGroup::BlocksRaycastsAt(c->transform()->parent() ? c->transform()->parent()->gameObject() : nullptr);
    Collect(c->transform(), c, blocks, graphics);
    for (Graphic* g : graphics)
      if (g->Raycast(screenPoint, c->renderMode == RenderMode::ScreenSpaceOverlay ? nullptr : cam))
        hits.push_back({g->gameObject(), g});
  }
  // If a lower canvas gives A then B and a higher one gives C, the list A, B, C becomes C, B, A.
  std::reverse(hits.begin(), hits.end());
  return hits;
}

bool EventSystem::IsPointerOverGameObject() const {
  Vector3 p = Input::mousePosition();
  return !RaycastAll({p.x, p.y}).empty();
}

void EventSystem::Process() {
  // Done even without a press, so that layout is up to date for whatever runs later in the frame.
  RectTransform::ApplyAll();
  bool down = Input::GetMouseButtonDown(0), up = Input::GetMouseButtonUp(0);
  if (!down && !up) return;
  Vector3 p3 = Input::mousePosition();
  Vector2 p{p3.x, p3.y};
  // The press is handled before the release, so a tap that begins and ends within one frame, like
  // the back key's, still clicks.
  if (down) {
    auto hits = RaycastAll(p);
    Selectable* s = hits.empty() ? nullptr : HandlerOf(hits.front().gameObject);
    if (s && s->IsInteractable()) {
      // Selection callbacks run game code that may destroy the control, so it is checked again
      // before OnPointerDown.
      Ref<Selectable> keep(s);
      SetSelectedGameObject(s->gameObject());
      pressed_ = s;
      if (keep) s->OnPointerDown();
    } else {
      SetSelectedGameObject(nullptr);
      pressed_ = nullptr;
    }
  }
  if (up) {
    Selectable* s = pressed_.get();
    // Cleared before the callbacks, so pressedSelectable() is already null inside OnPointerUp.
    pressed_ = nullptr;
    if (s) {
      Ref<Selectable> keep(s);
      s->OnPointerUp();
      // Tested after OnPointerUp because that call can move, hide or destroy things. Releasing
      // over a child such as a label still clicks, since HandlerOf climbs to the same control.
      auto hits = RaycastAll(p);
      Selectable* over = hits.empty() ? nullptr : HandlerOf(hits.front().gameObject);
      if (keep && over == s && s->IsInteractable()) s->OnPointerClick();
    }
  }
}

}  // namespace engine
