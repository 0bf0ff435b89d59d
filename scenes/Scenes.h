#pragma once
// Every scene and template of the game, registered with the engine.

class AudioControllor;

namespace scenes {

/// Registers every scene builder, template and command-line switch of the game (idempotent).
void RegisterAll();
/// The persistent objects' templates.
void RegisterCoreTemplates();
/// The start-up scene.
void RegisterStartUpScene();
/// The title scene and the logo scene.
void RegisterTitleScenes();
/// The store scene.
void RegisterStoreScene();
/// The scenes of the journey that later work fills in.
void RegisterJourneyScenes();
/// The story scenes, the staff roll and the loading scene.
void RegisterStoryScenes();
/// The story's picture templates.
void RegisterStoryTemplates();
/// Fills an audio component with the game's music and effects.
void AddGameSounds(AudioControllor& audio);

}  // namespace scenes
