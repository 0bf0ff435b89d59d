/*
 * Runs the frame and owns the game objects: Step advances the clock, then takes hooks, messages,
 * component callbacks, destroys and scene loads in a fixed order. Components are walked by id, so
 * one that has gone is skipped instead of being touched. Destroys and scene loads are mostly
 * queued and carried out late in the step, when the walks over the components are over. Objects
 * made between BeginBuild and EndBuild wake together when the outermost build ends. Scene
 * builders, templates and listeners live in a registry of the process, not of an engine.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/platform/PlayerPrefs.h"

namespace engine {

Engine* Engine::current_ = nullptr;

namespace {
struct SceneRegistry {
  std::unordered_map<std::string, SceneManager::Builder> builders;
  std::vector<std::string> order;
  std::unordered_map<std::string, TemplateBuilder> templates;
  std::vector<std::pair<int, std::function<void(const Scene&, LoadSceneMode)>>> listeners;
  int nextListener = 1;
};
// Built at first use, so registrations made while other files' statics are being set up find it
// ready.
SceneRegistry& registry() {
  static SceneRegistry r;
  return r;
}
// One slot for each phase that Step runs. hooks_ is indexed by the phase's number, so a new phase
// needs a higher count here.
constexpr int kPhaseCount = 5;
}  // namespace

Engine::Engine() : hooks_(kPhaseCount) {
  if (current_)
    Log::Error("Engine: a second engine was created; the first stays current");
  else
    current_ = this;
  Time::Reset();
  Input::Reset();
}

Engine::~Engine() {
  // Every object goes, kept ones included; OnDestroy runs for each.
  std::vector<Ref<GameObject>> roots;
  // Only roots are collected, as DestroyNow takes the children along. The references are tested
  // before use, in case callbacks of an earlier root removed a later one.
  for (auto& o : objects_)
    if (!o->transform()->parent()) roots.emplace_back(o.get());
  for (auto& r : roots)
    if (GameObject* g = r.get()) DestroyNow(g);
  objects_.clear();
  // Cleared last, so OnDestroy callbacks can still reach the engine through the static functions.
  if (current_ == this) current_ = nullptr;
}

// Setting a key again swaps the function in place, so the hook keeps its position in the running
// order.
void Engine::SetHook(Phase phase, const std::string& key, std::function<void()> hook) {
  auto& list = hooks_[static_cast<int>(phase)];
  for (auto& h : list)
    if (h.key == key) {
      h.fn = std::move(hook);
      return;
    }
  list.push_back({key, std::move(hook)});
}

void Engine::RemoveHook(Phase phase, const std::string& key) {
  std::erase_if(hooks_[static_cast<int>(phase)], [&](const Hook& h) { return h.key == key; });
}

bool Engine::HasHook(Phase phase, const std::string& key) const {
  for (auto& h : hooks_[static_cast<int>(phase)])
    if (h.key == key) return true;
  return false;
}

// A hook removed or replaced during the run still runs in its old form this time.
void Engine::RunHooks(Phase phase) {
  auto list = hooks_[static_cast<int>(phase)];  // a hook may install another
  for (auto& h : list) h.fn();
}

void Engine::Step(float unscaledDelta) {
  ++Time::frameCount;
  Time::unscaledDeltaTime = unscaledDelta;
  // With a timeScale of 0, deltaTime is 0 and Time::time stands still while unscaledTime goes on;
  // delayed destroys, which are due by Time::time, then wait too.
  Time::deltaTime = unscaledDelta * Time::timeScale;
  Time::unscaledTime += unscaledDelta;
  Time::time += Time::deltaTime;

  Input::BeginFrame();
  RunHooks(Phase::Input);
  DeliverMessages();
  UpdateComponents();
  TickRoutines(false);
  RunHooks(Phase::Animate);
  LateUpdateComponents();
  RunHooks(Phase::Draw);
  TickRoutines(true);
  RunHooks(Phase::Capture);
  // Comes after drawing and capture, so an object destroyed during the frame stays in memory until
  // they are done. Scene loads follow, once the due destroys have been handled.
  FlushDestroys();
  ProcessSceneLoads();
  RunHooks(Phase::EndOfFrame);
  // Saves at most once per second of unscaled time: after a save at 4.5, a change made at 5.2 is
  // written in the first step at or after 5.5.
  if (PlayerPrefs::dirty() && Time::unscaledTime - lastSettingsSave_ >= 1.0) {
    lastSettingsSave_ = Time::unscaledTime;
    PlayerPrefs::Save();
  }
}

// ---- components ----

void Engine::RegisterComponent(Component* component) { components_.push_back(component->instanceId()); }

// Gives a component its one Awake, then the OnEnable it is due. Does nothing while its object is
// inactive.
void Engine::WakeIfReady(Component* c) {
  if (c->destroyed_ || !c->gameObject_ || !c->gameObject_->activeInHierarchy()) return;
  Ref<Component> self(c);
  if (!c->awoken_) {
    c->awoken_ = true;
    c->Awake();
    // Awake may have destroyed the component, so the reference is asked before c is touched again.
    // For the same reason the active state is read afresh below.
    if (!self || c->destroyed_) return;
  }
  if (c->enabled_ && !c->enabledCalled_ && c->gameObject_->activeInHierarchy()) {
    // Set before the call, so a nested wake does not enable twice. The destroy functions read it
    // to know whether OnDisable is owed.
    c->enabledCalled_ = true;
    c->OnEnable();
  }
}

template <class Fn, class Wanted>
void Engine::ForEachComponent(Fn fn, Wanted wanted) {
  static int depth = 0;  // compaction only from the outermost walk
  ++depth;
  // The count is fixed here, so components registered during the walk wait for the next one.
  // Walking by index stays valid when the vector grows.
  size_t n = components_.size();
  size_t dead = 0;
  for (size_t i = 0; i < n && i < components_.size(); ++i) {
    Object* o = ObjectDB::Resolve(components_[i]);
    if (!o) {
      ++dead;
      continue;
    }
    auto* c = static_cast<Component*>(o);
    // What the walk is for is asked first: most components have no routine running, and the
    // state of their objects need not be looked at.
    if (!wanted(c) || !c->isActiveAndEnabled() || c->gameObject_->destroyPending()) continue;
    fn(c);
  }
  --depth;
  // Compacts when more than 64 ids, and more than half, are dead: of 200 ids, 90 dead ones stay
  // and 101 go. During a build nothing may be removed, because buildStart_ is an index into this
  // list.
  if (depth == 0 && dead > 64 && dead * 2 > components_.size() && buildDepth_ == 0)
    std::erase_if(components_, [](ObjectId id) { return ObjectDB::Resolve(id) == nullptr; });
}

// Two walks, so the Starts that are due all run before the first Update of the step. A component
// made during the first walk is not started yet and is passed over by the second.
void Engine::UpdateComponents() {
  ForEachComponent(
      [](Component* c) {
        if (!c->started_ && c->awoken_) {
          c->started_ = true;
          c->Start();
        }
      },
      [](const Component* c) { return !c->started_ && c->awoken_; });
  ForEachComponent(
      [](Component* c) {
        if (c->started_) c->Update();
      },
      [](const Component* c) { return c->started_; });
}

void Engine::LateUpdateComponents() {
  ForEachComponent(
      [](Component* c) {
        if (c->started_) c->LateUpdate();
      },
      [](const Component* c) { return c->started_; });
}

void Engine::TickRoutines(bool endOfFrame) {
  ForEachComponent(
      [endOfFrame](Component* c) {
        if (!c->routines_.empty()) c->TickRoutines(endOfFrame);
      },
      [](const Component* c) { return !c->routines_.empty(); });
}

void Engine::BroadcastFocus(bool focused) {
  ForEachComponent([focused](Component* c) { c->OnApplicationFocus(focused); });
}

void Engine::BroadcastPause(bool paused) {
  ForEachComponent([paused](Component* c) { c->OnApplicationPause(paused); });
}

void Engine::BroadcastQuit() {
  ForEachComponent([](Component* c) { c->OnApplicationQuit(); });
  // Saved after the callbacks, so settings they change on the way out are written as well.
  PlayerPrefs::Save();
}

// ---- builds and templates ----

int Engine::TargetScene() const {
  // The innermost build decides. Instantiate pushes -2 when it has no parent to take a scene from,
  // which means the active scene, as does having no build open.
  return buildScene_.empty() || buildScene_.back() == -2 ? activeScene_ : buildScene_.back();
}

void Engine::BeginBuild(int sceneHandle) {
  // Only the outermost build notes where its components begin: with 40 registered before and 6
  // added, EndBuild wakes indices 40 to 45. Each BeginBuild needs its own EndBuild.
  if (buildDepth_++ == 0) buildStart_ = components_.size();
  buildScene_.push_back(sceneHandle);
}

void Engine::EndBuild() {
  if (buildDepth_ == 0) return;
  buildScene_.pop_back();
  if (--buildDepth_ > 0) return;
  // The ids are copied because waking may register more components and move the list. The depth is
  // already 0 here, so an Instantiate inside an Awake is a build of its own and wakes its objects
  // before returning.
  std::vector<ObjectId> built(components_.begin() + static_cast<long>(std::min(buildStart_, components_.size())),
                              components_.end());
  for (ObjectId id : built)
    if (Object* o = ObjectDB::Resolve(id)) WakeIfReady(static_cast<Component*>(o));
}

void Engine::RegisterTemplate(const std::string& name, TemplateBuilder builder) {
  registry().templates[name] = std::move(builder);
}

bool Engine::HasTemplate(const std::string& name) { return registry().templates.contains(name); }

GameObject* Engine::Instantiate(const std::string& templateName, Transform* parent, std::optional<Vector3> position) {
  Engine* e = current_;
  auto it = registry().templates.find(templateName);
  if (!e || it == registry().templates.end()) {
    Log::Error("Instantiate: no template named \"" + templateName + "\"");
    return nullptr;
  }
  // A copy, so a builder that registers its own name again does not replace the function that is
  // running.
  auto builder = it->second;
  e->BeginBuild(parent ? parent->gameObject()->scene_ : -2);
  GameObject* root = builder();
  if (root) {
    // Placed before EndBuild, so Awake and OnEnable already see the parent and the position.
    if (parent) root->transform()->SetParent(parent, false);
    if (position) root->transform()->SetPosition(*position);
  }
  e->EndBuild();
  return root;
}

// ---- destroy ----

void Engine::Destroy(Object* object, float delaySeconds) {
  Engine* e = current_;
  if (!e || !object) return;
  if (auto* go = dynamic_cast<GameObject*>(object); go && delaySeconds <= 0) {
    // Marked at once: component walks skip the object from now on, though its memory stays until
    // FlushDestroys.
    go->destroyPending_ = true;
  }
  // At time 10 a delay of 2.5 is due at 12.5, and a negative delay counts as 0. The id is queued,
  // not the pointer, so a second request for an object already gone finds nothing.
  e->destroys_.push_back({object->instanceId(), Time::time + std::max(0.0f, delaySeconds)});
}

void Engine::DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  if (object->transform()->parent()) {
    Log::Warning("DontDestroyOnLoad only works for root objects: " + object->name);
    return;
  }
  std::vector<GameObject*> stack{object};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    // Each object carries its own scene number, so the whole tree is marked, not just the root.
    g->scene_ = kDontDestroyScene;
    for (Transform* c : g->transform()->children()) stack.push_back(c->gameObject());
  }
}

void Engine::FlushDestroys() {
  // Destroying may queue more destroys (OnDestroy of a component); repeat until none is due.
  for (int round = 0; round < 16; ++round) {
    std::vector<PendingDestroy> due;
    std::vector<PendingDestroy> later;
    for (auto& d : destroys_) (d.at <= Time::time ? due : later).push_back(d);
    // Put back before any callback runs, so destroys queued by OnDestroy land in the live list and
    // are seen by the next round. After 16 rounds the rest waits for the next step.
    destroys_ = std::move(later);
    if (due.empty()) return;
    for (auto& d : due) {
      Object* o = ObjectDB::Resolve(d.id);
      if (!o) continue;
      if (auto* go = dynamic_cast<GameObject*>(o))
        DestroyNow(go);
      else
        DestroyComponentNow(static_cast<Component*>(o));
    }
  }
}

void Engine::DestroyComponentNow(Component* c) {
  if (c->destroyed_) return;
  if (dynamic_cast<Transform*>(c)) {
    Log::Error("Destroy: a transform cannot be removed from its object");
    return;
  }
  // Set first, so a nested call for the same component returns at once and WakeIfReady leaves it
  // alone. Below, OnDisable runs only if OnEnable did, and OnDestroy only if Awake did.
  c->destroyed_ = true;
  c->gameObject_->ComponentsChanged();
  c->StopAllCoroutines();
  if (c->enabledCalled_) {
    c->enabledCalled_ = false;
    c->OnDisable();
  }
  if (c->awoken_) c->OnDestroy();
  // Fetched before the erase, which frees c.
  GameObject* go = c->gameObject_;
  std::erase_if(go->components_, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
  go->ComponentsChanged();
}

void Engine::DestroyNow(GameObject* object) {
  // Children first collected, then callbacks, then the memory, so callbacks see the whole tree.
  std::vector<GameObject*> tree;
  std::vector<GameObject*> stack{object};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    tree.push_back(g);
    g->destroyPending_ = true;
    for (Transform* c : g->transform()->children()) stack.push_back(c->gameObject());
  }
  // Ids are resolved again before each object's callbacks, in case an earlier callback removed it.
  // Parents come before their children, and the last child before its siblings.
  std::vector<ObjectId> ids;
  std::unordered_set<GameObject*> doomed(tree.begin(), tree.end());
  for (GameObject* g : tree) ids.push_back(g->instanceId());
  for (ObjectId id : ids) {
    auto* g = static_cast<GameObject*>(ObjectDB::Resolve(id));
    if (!g) continue;
    // The size is read on each turn, as a callback may add components.
    for (size_t i = 0; i < g->components_.size(); ++i) {
      Component* c = g->components_[i].get();
      if (c->destroyed_) continue;
      c->destroyed_ = true;
      g->ComponentsChanged();
      c->StopAllCoroutines();
      if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        c->OnDisable();
      }
      if (c->awoken_) c->OnDestroy();
    }
  }
  // Unhooked before the memory goes, or the surviving parent would keep a dangling child. Only the
  // top object needs this, since the parents of the others go too.
  if (Transform* p = object->transform()->parent()) std::erase(p->children_, object->transform());
  object->transform()->parent_ = nullptr;
  GameObject::HierarchyChanged();
  std::erase_if(objects_, [&](const std::unique_ptr<GameObject>& o) { return doomed.contains(o.get()); });
}

// ---- messages ----

void Engine::SendMessage(const std::string& objectName, const std::string& method, const std::string& text) {
  if (current_) current_->messages_.push_back({objectName, method, text});
}

void Engine::Post(std::function<void()> task) {
  if (!current_) return;
  // The lock guards posted_ alone; SendMessage queues without one and belongs on the thread that
  // runs Step.
  std::lock_guard lock(current_->postMutex_);
  current_->posted_.push_back(std::move(task));
}

void Engine::DeliverMessages() {
  // Taken out first, so a message sent by a handler waits for the next step. The target is looked
  // up by name now, not when the message was sent.
  std::vector<Message> queue = std::move(messages_);
  messages_.clear();
  for (auto& m : queue) {
    GameObject* target = GameObject::Find(m.object);
    if (!target) {
      Log::Warning("SendMessage: no active object named \"" + m.object + "\" for " + m.method);
      continue;
    }
    if (!target->SendMessage(m.method, m.text)) {
      Log::Warning("SendMessage: \"" + m.object + "\" has no operation " + m.method);
      continue;
    }
    Trace::Emit("message", {{"object", m.object}, {"method", m.method}, {"text", m.text}});
  }
  std::vector<std::function<void()>> tasks;
  {
    // Tasks are swapped out under the lock and run without it, so a task can call Post without
    // blocking itself; what it posts runs in the next step.
    std::lock_guard lock(postMutex_);
    tasks.swap(posted_);
  }
  for (auto& t : tasks) t();
}

// ---- scenes ----

void Engine::LoadSceneNow(const std::string& name) {
  if (!SceneManager::Exists(name)) {
    Log::Error("LoadScene: no scene named \"" + name + "\"");
    return;
  }
  ActivateScene({name, LoadSceneMode::Single, nullptr, false, Time::frameCount});
}

void Engine::ProcessSceneLoads() {
  std::vector<LoadRequest> keep;
  std::vector<LoadRequest> due;
  for (auto& r : loads_) {
    if (r.async && r.op) {
      if (r.op->progress_ < 0.9f) r.op->progress_ = 0.9f;
      // An asynchronous load requested in frame 100 is held at 0.9 through that step and activated
      // in step 101 at the earliest, or later if activation is not yet allowed.
      if (!r.op->allowSceneActivation || r.requestedFrame == Time::frameCount) {
        keep.push_back(r);
        continue;
      }
    }
    due.push_back(r);
  }
  // Replaced before any builder runs, so loads requested by a builder are queued for the next
  // step.
  loads_ = std::move(keep);
  for (auto& r : due) {
    if (r.name.starts_with("\x01unload:")) {
      // UnloadSceneAsync writes this mark: one control character and the seven of "unload:", 8 in
      // all.
      std::string name = r.name.substr(8);
      auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](auto& s) { return s.name == name; });
      if (it != scenes_.end()) {
        int handle = it->handle;
        std::vector<Ref<GameObject>> roots;
        for (auto& o : objects_)
          if (o->scene_ == handle && !o->transform()->parent()) roots.emplace_back(o.get());
        for (auto& g : roots)
          if (g) DestroyNow(g.get());
        scenes_.erase(it);
        // The active role passes to the scene loaded longest ago among those left.
        if (activeScene_ == handle) activeScene_ = scenes_.empty() ? 0 : scenes_.front().handle;
      }
      // Reported done even when no scene of that name was loaded, so a waiting caller goes on.
      if (r.op) r.op->progress_ = 1, r.op->done_ = true;
      continue;
    }
    ActivateScene(r);
  }
}

void Engine::ActivateScene(const LoadRequest& req) {
  const SceneManager::Builder* builder = SceneManager::FindBuilder(req.name);
  if (!builder) return;
  if (req.mode == LoadSceneMode::Single) {
    // Single mode clears everything but the kept roots, and only it changes the active scene; an
    // additive load leaves both alone.
    std::vector<Ref<GameObject>> roots;
    for (auto& o : objects_)
      if (o->scene_ != kDontDestroyScene && !o->transform()->parent()) roots.emplace_back(o.get());
    for (auto& g : roots)
      if (g) DestroyNow(g.get());
    scenes_.clear();
  }
  int handle = nextSceneHandle_++;
  scenes_.push_back({handle, req.name});
  if (req.mode == LoadSceneMode::Single) activeScene_ = handle;
  Trace::Emit("scene", {{"name", req.name}, {"mode", req.mode == LoadSceneMode::Single ? "single" : "additive"}});
  auto build = *builder;  // the builder may register scenes
  BeginBuild(handle);
  build();
  EndBuild();
  if (req.op) req.op->progress_ = 1, req.op->done_ = true;
  // Copied, so a listener may add or remove listeners. They run after the new objects' Awake and
  // OnEnable but before Start, which waits for the next UpdateComponents.
  auto listeners = registry().listeners;
  for (auto& [id, fn] : listeners) fn(Scene{handle, req.name}, req.mode);
}

void SceneManager::Register(const std::string& name, Builder builder) {
  auto& r = registry();
  // A name registered again gets the new builder but keeps its first place in the order.
  if (!r.builders.contains(name)) r.order.push_back(name);
  r.builders[name] = std::move(builder);
}

bool SceneManager::Exists(const std::string& name) { return registry().builders.contains(name); }

std::vector<std::string> SceneManager::RegisteredNames() { return registry().order; }

const SceneManager::Builder* SceneManager::FindBuilder(const std::string& name) {
  auto it = registry().builders.find(name);
  return it == registry().builders.end() ? nullptr : &it->second;
}

void SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
  Engine* e = Engine::current_;
  if (!e) return;
  // Checked at the request, so the error is logged at the call and not when the queue is
  // processed.
  if (!Exists(name)) {
    Log::Error("LoadScene: no scene named \"" + name + "\"");
    return;
  }
  e->loads_.push_back({name, mode, nullptr, false, Time::frameCount});
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
  auto op = std::make_shared<AsyncOperation>();
  Engine* e = Engine::current_;
  if (!e) return op;
  if (!Exists(name)) {
    Log::Error("LoadSceneAsync: no scene named \"" + name + "\"");
    // Marked done although nothing loads, so a caller waiting for the operation is not stuck.
    op->done_ = true;
    return op;
  }
  e->loads_.push_back({name, mode, op, true, Time::frameCount});
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(const std::string& name) {
  auto op = std::make_shared<AsyncOperation>();
  Engine* e = Engine::current_;
  if (!e) return op;
  // Not flagged as async, so ProcessSceneLoads does not hold it back and it finishes in the first
  // step that reaches it.
  e->loads_.push_back({"\x01unload:" + name, LoadSceneMode::Additive, op, false, Time::frameCount});
  return op;
}

Scene SceneManager::GetActiveScene() {
  Engine* e = Engine::current_;
  if (!e) return {};
  for (auto& s : e->scenes_)
    if (s.handle == e->activeScene_) return {s.handle, s.name};
  return {};
}

bool SceneManager::SetActiveScene(const std::string& name) {
  Engine* e = Engine::current_;
  if (!e) return false;
  for (auto& s : e->scenes_)
    if (s.name == name) {
      // From now on objects built without a parent or a scene of their own go to this scene.
      e->activeScene_ = s.handle;
      return true;
    }
  return false;
}

std::vector<Scene> SceneManager::LoadedScenes() {
  std::vector<Scene> out;
  if (Engine* e = Engine::current_)
    for (auto& s : e->scenes_) out.push_back({s.handle, s.name});
  return out;
}

int SceneManager::AddLoadedListener(std::function<void(const Scene&, LoadSceneMode)> listener) {
  auto& r = registry();
  // Ids count up and are not reused. The registry outlives the engine, so a listener stays until
  // RemoveLoadedListener is called with its id.
  int id = r.nextListener++;
  r.listeners.emplace_back(id, std::move(listener));
  return id;
}

void SceneManager::RemoveLoadedListener(int id) {
  std::erase_if(registry().listeners, [id](auto& p) { return p.first == id; });
}

}  // namespace engine
