#include "scenes/Scenes.h"

#include "core/StartUp.h"
#include "engine/platform/CommandLine.h"

namespace scenes {

void RegisterAll() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterCoreTemplates();
  RegisterStartUpScene();
  RegisterJourneyScenes();
  RegisterTitleScenes();
  engine::CommandLine::AddFlag("--debug-start", "open the start-up scene's debug window and jump menu",
                               [] { StartUp::DebugStartRequested = true; });
}

}  // namespace scenes
