/*
 * Changes the state of components and objects and tells the callbacks about it, does the transform
 * tree's arithmetic and looks objects up. A new object goes into the engine's list, then gets its
 * transform, and both that transform and later components pass through Attach, which registers
 * them and wakes them outside a build. SetActive and SetParent first advance the shared hierarchy
 * counter, which makes cached active answers stale, and then PropagateActive carries the change
 * down the tree. Callbacks, routines and message handlers can change the lists being walked, so
 * those loops work on weak references or recheck their bounds.
 */
#include "engine/core/GameObject.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

// ---- Component ----

Component::~Component() = default;

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

const std::string& Component::name() const { return gameObject_->name; }

const std::string& Component::tag() const { return gameObject_->tag; }

bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyed_ && gameObject_ && gameObject_->activeInHierarchy();
}

// On an inactive object the flag is just stored; PropagateActive acts on the components when the
// object becomes active.
void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  if (!gameObject_ || !gameObject_->activeInHierarchy()) return;
  Engine* e = Engine::Current();
  if (on) {
    if (e && e->buildDepth_ > 0 && !awoken_) return;  // the build's end wakes it
    if (e) e->WakeIfReady(this);
  } else if (enabledCalled_) {
    // Cleared before the callback, so that an OnDisable which deactivates its own object does not
    // get a second call.
    enabledCalled_ = false;
    OnDisable();
  }
}

int Component::StartCoroutine(Routine routine) {
  int id = nextRoutineId_++;
  // Each entry has its own heap block, so raw stays valid when the routine's first stretch starts
  // further routines and the vector grows.
  auto entry = std::make_unique<RoutineEntry>(RoutineEntry{id, std::move(routine)});
  RoutineEntry* raw = entry.get();
  routines_.push_back(std::move(entry));
  Ref<Component> self(this);
  raw->routine.Begin();
  // The routine's code has run; if the component went with it, no member may be touched, so the
  // local id is returned.
  if (!self) return id;
  std::erase_if(routines_, [](auto& r) { return r->routine.done(); });
  return id;
}

// Empties the entry instead of erasing it, which keeps the indices of a TickRoutines loop in
// place.
void Component::StopCoroutine(int id) {
  for (auto& r : routines_)
    if (r && r->id == id) r->routine = Routine();
}

void Component::StopAllCoroutines() {
  for (auto& r : routines_)
    if (r) r->routine = Routine();
}

namespace {
// The parameters are taken by value because the coroutine keeps them in its frame; a reference
// would dangle once Invoke returned.
Routine InvokeRoutine(std::function<void()> fn, float seconds) {
  co_await WaitForSeconds(seconds);
  fn();
}
}  // namespace

// The delayed call is an ordinary routine, so StopAllCoroutines or deactivating the object cancels
// it, while SetEnabled(false) does not.
void Component::Invoke(std::function<void()> fn, float seconds) {
  StartCoroutine(InvokeRoutine(std::move(fn), seconds));
}

void Component::TickRoutines(bool endOfFrame) {
  Ref<Component> self(this);
  // Routines started while ticking wait for the next tick.
  size_t n = routines_.size();
  // The size is checked again each time because a StartCoroutine inside a tick erases finished
  // entries and can shrink the list below n.
  for (size_t i = 0; i < n && i < routines_.size(); ++i) {
    RoutineEntry* r = routines_[i].get();
    if (!r || r->routine.done()) continue;
    if (endOfFrame && !r->routine.waitsForEndOfFrame()) continue;
    r->routine.Tick(endOfFrame);
    if (!self) return;
  }
  std::erase_if(routines_, [](auto& r) { return !r || r->routine.done(); });
}

void Component::RegisterMessage(const std::string& method, std::function<void(const std::string&)> handler) {
  messages_[method] = std::move(handler);
}

void Component::RegisterMessage(const std::string& method, std::function<void()> handler) {
  // The wrapper drops the text, so both kinds of handler share one table and a later registration
  // under the same name replaces the earlier one.
  messages_[method] = [h = std::move(handler)](const std::string&) { h(); };
}

bool Component::ReceiveMessage(const std::string& method, const std::string& text) {
  auto it = messages_.find(method);
  if (it == messages_.end()) return false;
  auto fn = it->second;  // the handler may replace itself
  fn(text);
  return true;
}

// ---- Transform ----

namespace {
// Turns counterclockwise about z: (1, 0) by 90 degrees gives (0, 1).
Vector3 Rotate(Vector3 v, float degrees) {
  if (degrees == 0) return v;
  float r = degrees * Mathf::Deg2Rad;
  float c = std::cos(r), s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}
}  // namespace

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_ || parent == this) return;
  // A cycle would make the recursive walks up and down the tree endless.
  for (Transform* p = parent; p; p = p->parent_)
    if (p == this) {
      Log::Error("Transform::SetParent: a transform cannot become its own descendant");
      return;
    }
  // World values and the active state are read before relinking, as they depend on the old parent.
  bool wasActive = gameObject()->activeInHierarchy();
  Vector3 world = position();
  float worldZ = eulerZ();
  Vector3 worldScale = lossyScale();
  if (parent_) std::erase(parent_->children_, this);
  parent_ = parent;
  GameObject::HierarchyChanged();
  if (parent_) parent_->children_.push_back(this);
  if (worldPositionStays) {
    SetPosition(world);
    localEulerAngles.z = worldZ - (parent_ ? parent_->eulerZ() : 0);
    // Divides the parent's scale out: world scale 6 under a parent of scale 2 becomes local 3.
    // Where the parent's scale is 0, the world value is stored undivided.
    Vector3 ps = parent_ ? parent_->lossyScale() : Vector3::one();
    localScale = {ps.x != 0 ? worldScale.x / ps.x : worldScale.x, ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                  ps.z != 0 ? worldScale.z / ps.z : worldScale.z};
  }
  bool nowActive = gameObject()->activeInHierarchy();
  // Callbacks come last, when the links and local values are already settled.
  if (wasActive != nowActive) gameObject()->PropagateActive(nowActive);
}

Vector3 Transform::position() const { return parent_ ? parent_->TransformPoint(localPosition) : localPosition; }

void Transform::SetPosition(Vector3 world) { localPosition = parent_ ? parent_->InverseTransformPoint(world) : world; }

float Transform::eulerZ() const { return localEulerAngles.z + (parent_ ? parent_->eulerZ() : 0); }

Vector3 Transform::lossyScale() const {
  return parent_ ? Vector3::Scale(parent_->lossyScale(), localScale) : localScale;
}

// Scales, rotates, then moves, and hands the result to the parent. With scale 2, angle 90 and
// position (5, 0), local (1, 0) becomes (2, 0), (0, 2), then (5, 2).
Vector3 Transform::TransformPoint(Vector3 local) const {
  Vector3 p = Rotate(Vector3::Scale(local, localScale), localEulerAngles.z) + localPosition;
  return parent_ ? parent_->TransformPoint(p) : p;
}

// Undoes TransformPoint in reverse order, outermost parent first. An axis with scale 0 cannot be
// inverted and yields 0.
Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  Vector3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
  p = Rotate(p - localPosition, -localEulerAngles.z);
  return {localScale.x != 0 ? p.x / localScale.x : 0, localScale.y != 0 ? p.y / localScale.y : 0,
          localScale.z != 0 ? p.z / localScale.z : 0};
}

Transform* Transform::GetChild(int i) const {
  return i >= 0 && i < static_cast<int>(children_.size()) ? children_[i] : nullptr;
}

// Each name is compared with direct children, so a deeper object needs its full path. If the rest
// of the path fails below one match, the next sibling of that name is tried.
Transform* Transform::Find(std::string_view path) const {
  auto slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  for (Transform* c : children_) {
    if (c->gameObject()->name != head) continue;
    if (slash == std::string_view::npos) return c;
    if (Transform* t = c->Find(path.substr(slash + 1))) return t;
  }
  return nullptr;
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
  return static_cast<int>(it - parent_->children_.begin());
}

// The index counts the list without this transform: moving A to 1 in A, B, C gives B, A, C.
void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& v = parent_->children_;
  std::erase(v, this);
  index = std::clamp(index, 0, static_cast<int>(v.size()));
  v.insert(v.begin() + index, this);
}

// The huge index is clamped to the end of the list.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

// ---- GameObject ----

GameObject::GameObject(std::string n, int scene) : name(std::move(n)), scene_(scene) {}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, Transform* parent) {
  Engine* e = Engine::Current();
  if (!e) return nullptr;
  int scene = parent ? parent->gameObject()->scene_ : e->TargetScene();
  auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name), scene));
  GameObject* go = owned.get();
  e->objects_.push_back(std::move(owned));
  auto t = std::make_unique<Transform>();
  // Set before Attach, because waking a component asks whether the object is active, and that
  // reads the transform's parent.
  go->transform_ = t.get();
  go->Attach(std::move(t));
  if (parent) go->transform_->SetParent(parent, false);
  return go;
}

bool GameObject::ComputeActiveInHierarchy() const {
  const Transform* p = transform_->parent();
  active_ = activeSelf_ && (!p || p->gameObject()->activeInHierarchy());
  // The answer holds until the counter moves on; ancestors asked on the way cache theirs too.
  activeAt_ = hierarchyChange_;
  return active_;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  bool parentActive = !transform_->parent() || transform_->parent()->gameObject()->activeInHierarchy();
  activeSelf_ = active;
  HierarchyChanged();
  // Under an inactive parent the effective state has not changed, so no callbacks are due.
  if (parentActive) PropagateActive(active);
}

void GameObject::PropagateActive(bool nowActive) {
  Engine* e = Engine::Current();
  Ref<GameObject> self(this);
  // Copy: callbacks may add components or children.
  std::vector<Ref<Component>> comps;
  for (auto& c : components_) comps.emplace_back(c.get());
  for (auto& ref : comps) {
    Component* c = ref.get();
    if (!c || c->destroyed_) continue;
    if (nowActive) {
      // During a build, components not yet awoken are left for EndBuild, which wakes them in
      // creation order.
      if (e && (e->buildDepth_ == 0 || c->awoken_)) e->WakeIfReady(c);
    } else {
      c->StopAllCoroutines();
      if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        c->OnDisable();
      }
    }
    if (!self) return;
  }
  // Collected after the component callbacks, so children they added are included. A child whose
  // own flag is off is skipped with its whole subtree.
  std::vector<Ref<GameObject>> kids;
  for (Transform* t : transform_->children()) kids.emplace_back(t->gameObject());
  for (auto& k : kids)
    if (GameObject* g = k.get(); g && g->activeSelf_) g->PropagateActive(nowActive);
}

void GameObject::Attach(std::unique_ptr<Component> component) {
  Component* c = component.get();
  c->gameObject_ = this;
  components_.push_back(std::move(component));
  // Cached lookups may hold null for the type just added, so they are dropped before waking runs
  // code that asks for it.
  ComponentsChanged();
  Engine* e = Engine::Current();
  if (!e) return;
  e->RegisterComponent(c);
  if (e->buildDepth_ == 0) e->WakeIfReady(c);
}

bool GameObject::SendMessage(const std::string& method, const std::string& text) {
  bool any = false;
  std::vector<Ref<Component>> comps;
  for (auto& c : components_) comps.emplace_back(c.get());
  // ReceiveMessage stands before the "or", so later components still get the message after one has
  // handled it.
  for (auto& ref : comps)
    if (Component* c = ref.get(); c && !c->destroyed_ && c->HasMessage(method))
      any = c->ReceiveMessage(method, text) || any;
  return any;
}

GameObject* GameObject::Find(std::string_view name) {
  Engine* e = Engine::Current();
  if (!e) return nullptr;
  auto slash = name.find('/');
  std::string_view head = name.substr(0, slash);
  // The list is flat, so the first name may match an object at any depth; if the rest of the path
  // fails, the search goes on to the next match.
  for (auto& o : e->objects_) {
    if (o->destroyPending() || !o->activeInHierarchy() || o->name != head) continue;
    if (slash == std::string_view::npos) return o.get();
    if (Transform* t = o->transform_->Find(name.substr(slash + 1)); t && t->gameObject()->activeInHierarchy())
      return t->gameObject();
  }
  return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
  Engine* e = Engine::Current();
  if (!e) return nullptr;
  for (auto& o : e->objects_)
    if (!o->destroyPending() && o->tag == tag && o->activeInHierarchy()) return o.get();
  return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> out;
  Engine* e = Engine::Current();
  if (!e) return out;
  for (auto& o : e->objects_)
    if (!o->destroyPending() && o->tag == tag && o->activeInHierarchy()) out.push_back(o.get());
  return out;
}

}  // namespace engine
