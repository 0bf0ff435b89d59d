#pragma once
// Process-wide services reached through a static Instance().
//
//  - Singleton<T>: a plain object made on first use through T's non-public parameterless
//    constructor (T declares it private and befriends SingletonCreator), under a per-type lock.
//  - SingletonMono<T>: a component. Instance() returns the first active T of the loaded scenes, or
//    makes a kept object "[Singleton]T" to carry a new one; again whenever the previous one died.
//  - SingletonCreator: the factory behind both; it calls OnSingletonInit() on what it makes.
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace com::zorbel::vornaks {

/// The namespace-qualified name of a type, with "." between the parts ("com.zorbel.vornaks.X").
[[nodiscard]] std::string FullTypeName(const std::type_info& type);
/// The name of a type without its namespaces ("X").
[[nodiscard]] std::string ShortTypeName(const std::type_info& type);

/// Something a SingletonCreator makes.
class ISingleton {
 public:
  virtual ~ISingleton() = default;
  /// Called once on an instance the creator has just made (not on instances it found).
  virtual void OnSingletonInit() = 0;
};

/// The factory of both singleton kinds.
class SingletonCreator {
 public:
  /// A new T through its non-public parameterless constructor, initialised; null (after logging
  /// "Non-public ctor() not found! in " and the type's full name) when T has no such constructor
  /// that the creator may call, including when its parameterless constructor is public.
  template <class T>
  [[nodiscard]] static T* CreateSingleton() {
    if constexpr (!std::is_default_constructible_v<T> && requires { new T(); }) {
      T* made = new T();
      made->OnSingletonInit();
      return made;
    } else {
      engine::Log::Error("Non-public ctor() not found! in " + FullTypeName(typeid(T)));
      return nullptr;
    }
  }

  /// The first active T of the loaded scenes, returned as it is; otherwise a new T on a new kept
  /// object named "[Singleton]" + T's short name, initialised. Null when no engine runs.
  template <class T>
  [[nodiscard]] static T* CreateSingletonMono() {
    if (T* found = engine::FindObjectOfType<T>()) return found;
    engine::GameObject* carrier = engine::GameObject::Create("[Singleton]" + ShortTypeName(typeid(T)));
    if (!carrier) return nullptr;
    engine::DontDestroyOnLoad(carrier);
    T* made = carrier->AddComponent<T>();
    made->OnSingletonInit();
    return made;
  }
};

/// Base of a plain singleton T (T : Singleton<T>).
template <class T>
class Singleton : public ISingleton {
 public:
  /// The instance, made on first access; null when T cannot be made (then retried next time).
  [[nodiscard]] static T* Instance() {
    std::lock_guard lock(mLock);
    if (!mInstance) mInstance.reset(SingletonCreator::CreateSingleton<T>());
    return mInstance.get();
  }
  /// Forgets the instance: the next Instance() makes a new one. The old object stays valid for
  /// whoever still holds it (it is kept until the process ends).
  void Dispose() {
    std::lock_guard lock(mLock);
    if (mInstance) mRetired.push_back(std::move(mInstance));
  }
  void OnSingletonInit() override {}

 protected:
  Singleton() = default;
  /// The instance, or null.
  static inline std::unique_ptr<T> mInstance;

 private:
  static inline std::recursive_mutex mLock;
  static inline std::vector<std::unique_ptr<T>> mRetired;
};

/// Base of a component singleton T (T : SingletonMono<T>). Main thread only.
template <class T>
class SingletonMono : public engine::Component, public ISingleton {
 public:
  /// The instance: found or made on first access, and again after the previous one was destroyed.
  [[nodiscard]] static T* Instance() {
    if (!mInstance) mInstance = SingletonCreator::CreateSingletonMono<T>();
    return mInstance.get();
  }
  void OnSingletonInit() override {}

 protected:
  /// Forgets the instance; subclasses that extend it call this first.
  void OnDestroy() override { mInstance = nullptr; }
  /// The instance (empty when none or destroyed).
  static inline engine::Ref<T> mInstance;
};

}  // namespace com::zorbel::vornaks
