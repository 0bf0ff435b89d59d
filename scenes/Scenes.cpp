#include "scenes/Scenes.h"

#include "engine/core/Engine.h"

namespace scenes {

void RegisterAll() {
  static bool done = false;
  if (done) return;
  done = true;
  // The first scene the runner opens.
  engine::SceneManager::Register("StartUp", [] {});
}

}  // namespace scenes
