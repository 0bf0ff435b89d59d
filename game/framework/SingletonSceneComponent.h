#pragma once
// The game's own component singleton: it never makes anything. The first T to wake becomes the
// instance and is kept across scene loads; every later T is destroyed with its object.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "framework/Singleton.h"

/// Base of a scene-placed singleton component T (T : SingletonSceneComponent<T>). Main thread only.
template <class T>
class SingletonSceneComponent : public engine::Component {
 public:
  /// The instance, or null (after logging an error) when no loaded scene carries a T.
  [[nodiscard]] static T* Instance() {
    if (!instance) instance = engine::FindObjectOfType<T>();
    if (!instance)
      engine::Log::Error(com::zorbel::vornaks::FullTypeName(typeid(T)) + " をアタッチしているSceneObjectはありません");
    return instance.get();
  }

 protected:
  SingletonSceneComponent() = default;
  /// Keeps the first instance across scene loads and destroys a later duplicate's whole object.
  void Awake() override {
    T* existing = Instance();
    if (existing && static_cast<engine::Component*>(existing) == static_cast<engine::Component*>(this)) {
      engine::DontDestroyOnLoad(gameObject());
      return;
    }
    engine::Destroy(gameObject());
    engine::Log::Warning(com::zorbel::vornaks::FullTypeName(typeid(T)) +
                         " は既に他のSceneObjectにアタッチされているため、コンポーネントを破棄しました. "
                         "アタッチされているSceneObjectは " +
                         (existing ? existing->gameObject()->name : std::string()) + " です.");
  }

 private:
  static inline engine::Ref<T> instance;
};
