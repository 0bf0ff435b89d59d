/*
 * Answers scene queries from the engine's loaded and registered scene lists; the index form of
 * GetSceneName chains GetScenePath into the path form.
 */
#include "framework/SceneUtils.h"

bool SceneUtils::IsSceneLoaded(const std::string& sceneName) {
  for (const auto& scene : engine::SceneManager::LoadedScenes())
    if (scene.name == sceneName) return true;
  return false;
}

std::string SceneUtils::GetSceneName(const std::string& scenePath) {
  size_t slash = scenePath.rfind('/');
  std::string last = slash == std::string::npos ? scenePath : scenePath.substr(slash + 1);
  // Cutting the folders first keeps their dots from ending the name: "v1.2/Title.unity" gives
  // "Title". Without a dot, the whole remainder is kept.
  return last.substr(0, last.find('.'));
}

std::string SceneUtils::GetScenePath(int buildIndex) {
  auto names = engine::SceneManager::RegisteredNames();
  if (buildIndex < 0 || static_cast<size_t>(buildIndex) >= names.size()) return "";
  return names[static_cast<size_t>(buildIndex)];
}

std::string SceneUtils::GetSceneName(int buildIndex) { return GetSceneName(GetScenePath(buildIndex)); }
