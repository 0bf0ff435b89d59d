/*
 * Gathers the registrations of scenes, templates and command-line switches behind one call, to be
 * made before a scene is loaded by name or the switches are read.
 */
#include "scenes/Scenes.h"

#include "autoplay/AutoPlay.h"
#include "core/StartUp.h"
#include "engine/core/Engine.h"
#include "engine/platform/Application.h"
#include "engine/platform/CommandLine.h"
#include "engine/platform/cloud/CloudClient.h"
#include "scenes/BattleScenes.h"
#include "scenes/EngineShowcase.h"

namespace scenes {

void RegisterAll() {
  static bool done = false;
  if (done) return;
  // Set before the registrations run, so that even a nested call returns at once.
  done = true;
  RegisterCoreTemplates();
  RegisterStartUpScene();
  RegisterJourneyScenes();
  RegisterStoryTemplates();
  RegisterStoryScenes();
  RegisterAdvertScenes();
  RegisterBattleScenes();
  RegisterTitleScenes();
  RegisterStoreScene();
  RegisterPaymentScenes();
  RegisterDialogSkin();
  // A screen of the engine's own drawing, text and UI (velmora --scene EngineShowcase).
  RegisterEngineShowcase();
  // The switch only sets a flag, which the start-up scene's builder copies; it must therefore be
  // handled before that scene is built.
  engine::CommandLine::AddFlag("--debug-start", "open the start-up scene's debug window and jump menu",
                               [] { StartUp::DebugStartRequested = true; });
  engine::CommandLine::AddFlag("--offline", "run as if the network were unreachable",
                               [] { engine::Application::SetInternetReachable(false); });
  AutoPlay::RegisterCommandLine();
  engine::cloud::RegisterCommandLine();
}

}  // namespace scenes
