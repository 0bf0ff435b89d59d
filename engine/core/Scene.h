#pragma once
// Scenes: named builders, loaded singly or additively at the end of a frame.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

/// How a load treats the scenes already loaded.
enum class LoadSceneMode { Single, Additive };

/// A scene load or unload in progress. While activation is held, progress stops at 0.9.
class AsyncOperation {
 public:
  /// 0 to 0.9 while loading, 1 once done.
  [[nodiscard]] float progress() const { return progress_; }
  /// True once the scene is active (or unloaded).
  [[nodiscard]] bool isDone() const { return done_; }
  /// When false the loaded scene waits at 0.9 without activating.
  bool allowSceneActivation = true;

 private:
  friend class Engine;
  friend class SceneManager;
  float progress_ = 0;
  bool done_ = false;
};

/// A loaded scene.
struct Scene {
  int handle = 0;
  std::string name;
  /// Whether this is a scene (handle 0 is none).
  [[nodiscard]] bool IsValid() const { return handle != 0; }
};

/// Scene registry and loading.
class SceneManager {
 public:
  /// Builds a scene's objects; objects it creates belong to that scene.
  using Builder = std::function<void()>;
  /// Registers a scene by name (replacing an earlier builder of that name).
  static void Register(const std::string& name, Builder builder);
  /// Whether a scene of that name is registered.
  [[nodiscard]] static bool Exists(const std::string& name);
  /// Names of every registered scene.
  [[nodiscard]] static std::vector<std::string> RegisteredNames();
  /// Loads a scene at the end of this frame. An unknown name is logged and ignored.
  static void LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
  /// Starts loading a scene; it activates at the end of a later frame once allowed.
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name,
                                                        LoadSceneMode mode = LoadSceneMode::Single);
  /// Unloads an additively loaded scene at the end of this frame.
  static std::shared_ptr<AsyncOperation> UnloadSceneAsync(const std::string& name);
  /// The active scene (objects created outside a build go there).
  [[nodiscard]] static Scene GetActiveScene();
  /// Makes a loaded scene the active one.
  static bool SetActiveScene(const std::string& name);
  /// The loaded scenes in load order (the kept-objects scene excluded).
  [[nodiscard]] static std::vector<Scene> LoadedScenes();
  /// Number of loaded scenes.
  [[nodiscard]] static int sceneCount() { return static_cast<int>(LoadedScenes().size()); }
  /// Called after a scene became active or was added.
  static int AddLoadedListener(std::function<void(const Scene&, LoadSceneMode)> listener);
  /// Removes a listener added before.
  static void RemoveLoadedListener(int id);
  /// The builder of a registered scene (null when unknown).
  [[nodiscard]] static const Builder* FindBuilder(const std::string& name);
};

}  // namespace engine
