#pragma once
// Scene objects, their components and transforms.
//
// Lifecycle contract (what exists when each callback runs):
//  - Awake: once, when the component first lives on an active object. Objects built by a scene
//    builder or a template get their Awakes after the whole tree is built, in creation order, so
//    fields set by the builder are visible; other objects of the same build exist, but their
//    Awake may not have run yet.
//  - OnEnable: after Awake, and each time the component becomes enabled on an active object.
//  - Start: once, in step 3 of the first frame the component is enabled and active, before its
//    first Update. Every Awake of its build has run by then.
//  - Update (step 3), LateUpdate (step 5): every frame while enabled and active, in creation order.
//  - OnDisable: when it stops being enabled and active (also before OnDestroy).
//  - OnDestroy: when the object or component is removed at the end of the frame.
//  - OnApplicationFocus / OnApplicationPause / OnApplicationQuit: from the window or the runner.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class GameObject;
class Transform;
struct Scene;

/// Base of all behaviour attached to a GameObject.
class Component : public Object {
 public:
  ~Component() override;
  /// The object this component lives on.
  [[nodiscard]] GameObject* gameObject() const { return gameObject_; }
  /// The object's transform.
  [[nodiscard]] Transform* transform() const;
  /// The object's name.
  [[nodiscard]] const std::string& name() const;
  /// The object's tag.
  [[nodiscard]] const std::string& tag() const;
  /// Whether the component is switched on (its object may still be inactive).
  [[nodiscard]] bool enabled() const { return enabled_; }
  /// Switches the component on or off, calling OnEnable / OnDisable as its state changes.
  void SetEnabled(bool on);
  /// Enabled and on an object that is active in the hierarchy.
  [[nodiscard]] bool isActiveAndEnabled() const;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationFocus(bool /*focused*/) {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}

  /// Starts a routine: it runs at once up to its first wait, then resumes frame by frame.
  /// Returns an id for StopCoroutine.
  int StartCoroutine(Routine routine);
  /// Stops one routine of this component.
  void StopCoroutine(int id);
  /// Stops every routine of this component.
  void StopAllCoroutines();
  /// Number of routines still running.
  [[nodiscard]] size_t runningRoutines() const { return routines_.size(); }
  /// Calls fn after the given scaled seconds, unless the component is gone by then.
  void Invoke(std::function<void()> fn, float seconds);

  /// Registers an operation reachable by SendMessage(objectName, method, text).
  void RegisterMessage(const std::string& method, std::function<void(const std::string&)> handler);
  /// Registers an operation that animation events and messages without text can call.
  void RegisterMessage(const std::string& method, std::function<void()> handler);
  /// Calls the registered operation; false when this component has none of that name.
  bool ReceiveMessage(const std::string& method, const std::string& text);
  /// Whether an operation of that name is registered.
  [[nodiscard]] bool HasMessage(const std::string& method) const { return messages_.contains(method); }

 private:
  friend class GameObject;
  friend class Engine;
  struct RoutineEntry {
    int id;
    Routine routine;
  };
  void TickRoutines(bool endOfFrame);
  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not
  bool destroyed_ = false;
  std::vector<std::unique_ptr<RoutineEntry>> routines_;
  int nextRoutineId_ = 1;
  std::unordered_map<std::string, std::function<void(const std::string&)>> messages_;
};

/// Position, rotation (Euler degrees) and scale relative to the parent; children in order.
class Transform final : public Component {
 public:
  Vector3 localPosition;
  Vector3 localEulerAngles;
  Vector3 localScale{1, 1, 1};

  /// The parent, or null for a root.
  [[nodiscard]] Transform* parent() const { return parent_; }
  /// Moves under a new parent (null: root); keeps the world position when worldPositionStays.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  /// World position through the parent chain.
  [[nodiscard]] Vector3 position() const;
  /// Sets the world position.
  void SetPosition(Vector3 world);
  /// World rotation about z in degrees.
  [[nodiscard]] float eulerZ() const;
  /// World scale (product of the chain, no shear).
  [[nodiscard]] Vector3 lossyScale() const;
  /// A local point of this transform in world space.
  [[nodiscard]] Vector3 TransformPoint(Vector3 local) const;
  /// A world point in this transform's local space.
  [[nodiscard]] Vector3 InverseTransformPoint(Vector3 world) const;
  /// Number of direct children.
  [[nodiscard]] int childCount() const { return static_cast<int>(children_.size()); }
  /// The i-th child (null outside the range).
  [[nodiscard]] Transform* GetChild(int i) const;
  /// A descendant by name or by a path of names separated by '/'.
  [[nodiscard]] Transform* Find(std::string_view path) const;
  /// Index among the parent's children.
  [[nodiscard]] int GetSiblingIndex() const;
  /// Moves among the parent's children (drawing order of UI).
  void SetSiblingIndex(int index);
  /// Moves to the end of the parent's children.
  void SetAsLastSibling();
  /// Moves to the start of the parent's children.
  void SetAsFirstSibling();
  /// The direct children in order.
  [[nodiscard]] const std::vector<Transform*>& children() const { return children_; }

 private:
  friend class GameObject;
  friend class Engine;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

/// A named node of a scene, with a tag, an active flag, a transform and components.
class GameObject final : public Object {
 public:
  std::string name;
  std::string tag = "Untagged";
  int layer = 0;

  /// Creates an object in the scene being built, or in the active scene.
  static GameObject* Create(std::string name, Transform* parent = nullptr);
  ~GameObject() override;

  /// The object's own active flag.
  [[nodiscard]] bool activeSelf() const { return activeSelf_; }
  /// Active and every ancestor active.
  [[nodiscard]] bool activeInHierarchy() const {
    return activeAt_ == hierarchyChange_ ? active_ : ComputeActiveInHierarchy();
  }
  /// Sets the active flag, running Awake / OnEnable / OnDisable down the tree as needed.
  void SetActive(bool active);
  /// The transform (always present).
  [[nodiscard]] Transform* transform() const { return transform_; }
  /// Handle of the scene the object belongs to.
  [[nodiscard]] int sceneHandle() const { return scene_; }

  /// Adds a component built from the arguments; it wakes at once unless a build is under way.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = owned.get();
    Attach(std::move(owned));
    return raw;
  }
  /// First component of that type (or derived), or null.
  template <class T>
  [[nodiscard]] T* GetComponent() const {
    // The answers are kept until a component is added or destroyed: the UI's layout asks every
    // object for its rectangle and canvas each frame, and a failed dynamic_cast compares names.
    const std::type_info* type = &typeid(T);
    for (const Lookup& l : lookups_)
      if (l.type == type) return static_cast<T*>(l.found);
    T* found = nullptr;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) {
        found = t;
        break;
      }
    lookups_.push_back({type, found});
    return found;
  }
  /// Every component of that type on this object.
  template <class T>
  [[nodiscard]] std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
    return out;
  }
  /// First component of that type on this object or a descendant (depth first).
  template <class T>
  [[nodiscard]] T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (Transform* child : transform_->children())
      if (auto* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  /// Every component of that type on this object and its descendants (depth first).
  template <class T>
  [[nodiscard]] std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  /// First component of that type on this object or an ancestor.
  template <class T>
  [[nodiscard]] T* GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->transform_->parent() ? o->transform_->parent()->gameObject() : nullptr)
      if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  /// All components, the transform first.
  [[nodiscard]] const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  /// Calls the operation of that name on every component that registered it; false if none did.
  bool SendMessage(const std::string& method, const std::string& text = "");

  /// First active object of that name in the loaded scenes (a path "a/b" searches below a).
  static GameObject* Find(std::string_view name);
  /// First active object with that tag.
  static GameObject* FindWithTag(std::string_view tag);
  /// Every active object with that tag.
  static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

 private:
  friend class Engine;
  friend class Component;
  friend class Transform;
  GameObject(std::string name, int scene);
  void Attach(std::unique_ptr<Component> component);
  void PropagateActive(bool nowActive);
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (auto* t : GetComponents<T>()) out.push_back(t);
    for (Transform* child : transform_->children()) child->gameObject()->CollectInChildren<T>(out, includeInactive);
  }
  // Some object's active flag or parent changed: what activeInHierarchy answered may not hold.
  static void HierarchyChanged() { ++hierarchyChange_; }
  bool ComputeActiveInHierarchy() const;
  static inline uint64_t hierarchyChange_ = 1;
  // Forgets the components found by type (a component was added or destroyed).
  void ComponentsChanged() { lookups_.clear(); }
  bool activeSelf_ = true;
  int scene_ = 0;
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  struct Lookup {
    const std::type_info* type;
    void* found;  // a T* of that type, or null
  };
  mutable std::vector<Lookup> lookups_;
  // activeInHierarchy as of hierarchy change number activeAt_ (every SetActive and every change of
  // parent anywhere makes a new number).
  mutable uint64_t activeAt_ = 0;
  mutable bool active_ = false;
};

/// First component of type T on any active object of the loaded scenes.
template <class T>
T* FindObjectOfType();
/// Every component of type T on active objects of the loaded scenes.
template <class T>
std::vector<T*> FindObjectsOfType();

}  // namespace engine
