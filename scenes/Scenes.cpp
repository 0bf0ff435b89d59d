#include "scenes/Scenes.h"

#include "engine/core/Engine.h"
#include "scenes/EngineShowcase.h"

namespace scenes {

void RegisterAll() {
  static bool done = false;
  if (done) return;
  done = true;
  // The first scene the runner opens.
  engine::SceneManager::Register("StartUp", [] {});
  // A screen of the engine's own drawing, text and UI (velmora --scene EngineShowcase).
  RegisterEngineShowcase();
}

}  // namespace scenes
