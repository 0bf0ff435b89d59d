#pragma once
// Scene helpers: names, whether a scene is loaded, and waiting for an object of a type to exist.
#include <functional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"

/// Scene helpers (static members only).
class SceneUtils {
 public:
  /// Whether a loaded scene has exactly that name.
  [[nodiscard]] static bool IsSceneLoaded(const std::string& sceneName);
  /// The part of a path after its last "/" up to its first "." ("Scenes/Title.unity" → "Title").
  [[nodiscard]] static std::string GetSceneName(const std::string& scenePath);
  /// The name of the scene at that index of the registered scenes (empty outside the list).
  [[nodiscard]] static std::string GetSceneName(int buildIndex);

  /// A routine (start it on a component) that hands the first T of the loaded scenes to
  /// `handOver`, loading the named scene additively first when no T exists yet.
  template <class T>
  [[nodiscard]] static engine::Routine WaitForSceneLoaded(std::string sceneName, std::function<void(T*)> handOver) {
    return WaitFor<T>(std::move(sceneName), true, std::move(handOver));
  }
  /// The same with the scene at an index of the registered scenes.
  template <class T>
  [[nodiscard]] static engine::Routine WaitForSceneLoaded(int buildIndex, std::function<void(T*)> handOver) {
    return WaitFor<T>(GetScenePath(buildIndex), false, std::move(handOver));
  }

 private:
  [[nodiscard]] static std::string GetScenePath(int buildIndex);

  template <class T>
  static engine::Routine WaitFor(std::string scene, bool reportMany, std::function<void(T*)> handOver) {
    auto found = engine::FindObjectsOfType<T>();
    if (!found.empty()) {
      if (handOver) handOver(found.front());
      co_return;
    }
    auto load = engine::SceneManager::LoadSceneAsync(scene, engine::LoadSceneMode::Additive);
    while (!load->isDone()) co_await engine::NextFrame();
    for (;;) {
      found = engine::FindObjectsOfType<T>();
      if (!found.empty()) break;
      co_await engine::NextFrame();
    }
    if (reportMany && found.size() > 1)
      engine::Log::Error("WaitForSceneLoaded: 対象の型のオブジェクトが複数個見つかりました");
    if (handOver) handOver(found.front());
  }
};
