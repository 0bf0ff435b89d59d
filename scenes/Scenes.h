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
/// The story scenes and the staff roll.
void RegisterStoryScenes();
/// The loading and rewarded-movie scenes, the recommended-games panel's templates and the
/// switches of the advert and feed services.
void RegisterAdvertScenes();
/// The story's picture templates.
void RegisterStoryTemplates();
/// The payment demonstration scene and the fake store's dialog template.
void RegisterPaymentScenes();
/// The look and words of the phone's own screens drawn by the engine (purchase sheet,
/// leaderboard, review prompt, share notice).
void RegisterDialogSkin();
/// Fills an audio component with the game's music and effects.
void AddGameSounds(AudioControllor& audio);

}  // namespace scenes
