#pragma once
// The engine: owns every object, runs the frame, delivers messages and loads scenes.
//
// One call of Step is one frame:
//  1. input is latched; Input-phase hooks run (the UI event system handles a press here);
//  2. queued messages and posted tasks are delivered;
//  3. Start for components not yet started, then Update of every active component;
//  4. routines resume;
//  5. Animate-phase hooks (animators), then LateUpdate;
//  6. Draw-phase hooks, then routines waiting for the end of the frame, then Capture hooks;
//  7. deferred destroys; a requested scene load replaces the scene; the settings store saves
//     when values changed (at most once a second).
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace engine {

/// Points in the frame where engine modules plug in.
enum class Phase { Input, Animate, Draw, Capture, EndOfFrame };

/// A template (prefab): a function that builds an object tree and returns its root.
using TemplateBuilder = std::function<GameObject*()>;

/// The engine instance; exactly one exists while a game or a test runs.
class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  /// The running engine (null when none).
  [[nodiscard]] static Engine* Current() { return current_; }

  /// Runs one frame of the given unscaled length in seconds.
  void Step(float unscaledDelta);
  /// Loads a scene immediately (before the first frame).
  void LoadSceneNow(const std::string& name);
  /// Installs a hook at a phase of the frame, replacing an earlier hook of the same key.
  void SetHook(Phase phase, const std::string& key, std::function<void()> hook);
  /// Removes a hook.
  void RemoveHook(Phase phase, const std::string& key);
  /// Whether a hook of that key is installed.
  [[nodiscard]] bool HasHook(Phase phase, const std::string& key) const;

  /// Queues a message to the active object of that name for step 2 of the next frame.
  static void SendMessage(const std::string& objectName, const std::string& method, const std::string& text);
  /// Queues a task for step 2 of the next frame (safe from any thread).
  static void Post(std::function<void()> task);
  /// Destroys an object (and its children) or a component at the end of the frame, or later.
  static void Destroy(Object* object, float delaySeconds = 0);
  /// Keeps a root object (and its children) across scene loads.
  static void DontDestroyOnLoad(GameObject* object);
  /// Registers a template by name.
  static void RegisterTemplate(const std::string& name, TemplateBuilder builder);
  /// Whether a template of that name is registered.
  [[nodiscard]] static bool HasTemplate(const std::string& name);
  /// Builds a template under a parent (null: a root), at a world position if given.
  /// Returns null (and logs) for an unknown template.
  static GameObject* Instantiate(const std::string& templateName, Transform* parent = nullptr,
                                 std::optional<Vector3> position = std::nullopt);
  /// Every object alive, in creation order.
  [[nodiscard]] const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
  /// Calls OnApplicationFocus on every active component.
  void BroadcastFocus(bool focused);
  /// Calls OnApplicationPause on every active component.
  void BroadcastPause(bool paused);
  /// Calls OnApplicationQuit on every active component and saves the settings store.
  void BroadcastQuit();
  /// Starts a build: components created until the matching EndBuild wake together at its end.
  void BeginBuild(int sceneHandle = -2);
  /// Ends a build; the outermost end wakes the built components in creation order.
  void EndBuild();
  /// Handle of the scene that receives kept objects.
  static constexpr int kDontDestroyScene = -1;

 private:
  friend class GameObject;
  friend class Component;
  friend class SceneManager;
  friend class Transform;
  struct PendingDestroy {
    ObjectId id;
    double at;
  };
  struct Message {
    std::string object, method, text;
  };
  struct Hook {
    std::string key;
    std::function<void()> fn;
  };
  struct LoadRequest {
    std::string name;
    LoadSceneMode mode;
    std::shared_ptr<AsyncOperation> op;
    bool async;
    long long requestedFrame;
  };
  struct LoadedScene {
    int handle;
    std::string name;
  };

  void RunHooks(Phase phase);
  void DeliverMessages();
  void UpdateComponents();
  void LateUpdateComponents();
  void TickRoutines(bool endOfFrame);
  void FlushDestroys();
  void ProcessSceneLoads();
  void ActivateScene(const LoadRequest& req);
  void DestroyNow(GameObject* object);
  void DestroyComponentNow(Component* component);
  void RegisterComponent(Component* component);
  void WakeIfReady(Component* component);
  int TargetScene() const;
  // fn(c) for every live, enabled component of an active object that wanted(c) asks for.
  template <class Fn, class Wanted = bool (*)(const Component*)>
  void ForEachComponent(
      Fn fn, Wanted wanted = [](const Component*) { return true; });

  static Engine* current_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<ObjectId> components_;  // creation order, compacted now and then
  size_t buildStart_ = 0;
  int buildDepth_ = 0;
  std::vector<int> buildScene_;
  std::vector<PendingDestroy> destroys_;
  std::vector<Message> messages_;
  std::mutex postMutex_;
  std::vector<std::function<void()>> posted_;
  std::vector<std::vector<Hook>> hooks_;
  std::vector<LoadRequest> loads_;
  std::vector<LoadedScene> scenes_;
  int activeScene_ = 0;
  int nextSceneHandle_ = 1;
  double lastSettingsSave_ = 0;
};

template <class T>
T* FindObjectOfType() {
  Engine* e = Engine::Current();
  if (!e) return nullptr;
  for (auto& o : e->objects())
    if (o->activeInHierarchy() && !o->destroyPending())
      if (auto* t = o->GetComponent<T>()) return t;
  return nullptr;
}

template <class T>
std::vector<T*> FindObjectsOfType() {
  std::vector<T*> out;
  Engine* e = Engine::Current();
  if (!e) return out;
  for (auto& o : e->objects())
    if (o->activeInHierarchy() && !o->destroyPending())
      for (auto* t : o->GetComponents<T>()) out.push_back(t);
  return out;
}

/// Short forms game code uses.
inline void Destroy(Object* object, float delaySeconds = 0) { Engine::Destroy(object, delaySeconds); }
inline void DontDestroyOnLoad(GameObject* object) { Engine::DontDestroyOnLoad(object); }
inline GameObject* Instantiate(const std::string& templateName, Transform* parent = nullptr,
                               std::optional<Vector3> position = std::nullopt) {
  return Engine::Instantiate(templateName, parent, position);
}

}  // namespace engine
